// Switches: initialisation from the "CP" children, reservations and the
// entering rule.

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "support/network_fixture.h"
#include "trains/train_controller.h"

namespace vk {
namespace {

using testing::NetworkFixture;

// Each test gets its own network, so reservations never carry over. The tests reserve through the
// end items cp0 and cp1 and read the result on the switch sw, which keeps the holders for both
// ends.
class SwitchTest : public ::testing::Test {
protected:
    // The ends are read only after settle() has succeeded, as the switch finds them during its
    // initialisation. If the assertion fails, gtest skips the test body, so the null cp0 and cp1
    // are not used.
    void SetUp() override {
        ASSERT_TRUE(net.settle());
        cp0 = net.crossover->connectedTrackItems[0].get();
        cp1 = net.crossover->connectedTrackItems[1].get();
    }
    // Places the train on track A whichever end it later reserves through; the tests pass the
    // calling end and the next item explicitly.
    TrackItem& train(const std::string& name, float at = 50) { return net.addTrainPoint(name, *net.splineA, at); }

    NetworkFixture net;
    // Bound to a member of net, so net must stay declared above it: members are initialised in
    // declaration order.
    ConnectingTrack& sw = *net.crossover;
    TrackItem* cp0 = nullptr;
    TrackItem* cp1 = nullptr;
};

TEST_F(SwitchTest, InitFindsBothEndsTheirTracksAndTheSwap) {
    ASSERT_NE(cp0, nullptr);
    EXPECT_EQ(cp0->name(), "CP000");
    EXPECT_EQ(cp1->name(), "CP002");  // the last "CP" child, not "CP001"
    EXPECT_EQ(sw.tracks[0].get(), net.splineA);
    EXPECT_EQ(sw.tracks[1].get(), net.splineB);
    EXPECT_EQ(sw.spline.get(), sw.getComponent<Spline>());
    EXPECT_FALSE(sw.isSwappedDirection);
    EXPECT_TRUE(net.swapped->isSwappedDirection);
    EXPECT_EQ(sw.endIndexOf(*cp0), 0);
    EXPECT_EQ(sw.endIndexOf(*cp1), 1);
    // An item that is not one of the two ends gives -1, so the result must be checked before it is
    // used as an index.
    EXPECT_EQ(sw.endIndexOf(*net.signalA1), -1);
}

TEST_F(SwitchTest, ReservationThroughAnEndItemSetsTheSwitch) {
    TrackItem& t = train("Local 1");
    cp0->subscribe(&t, cp1);  // the path turns: next is the other end
    EXPECT_TRUE(sw.switchTracks);
    EXPECT_EQ(cp0->getSubscribedNumber(), 1);
    // The reservation was made through cp0 but is also visible through cp1, because both ends
    // report the holders of the one switch.
    EXPECT_EQ(cp1->getSubscribedItem(0), &t);
    EXPECT_TRUE(sw.getSwitchState(&t));
    // The holder entry also records the end through which the train called; the passing rule for a
    // second holder depends on it.
    EXPECT_EQ(sw.subscription[0].checkPoint.get(), cp0);
}

TEST_F(SwitchTest, FirstHolderKeepsSettingTheSwitchUntilItLeaves) {
    TrackItem& straight = train("Local 1");
    TrackItem& turning = train("Local 2");
    cp0->subscribe(&straight, net.platforms[0]);  // passes on to the platform
    cp0->subscribe(&turning, cp1);
    // The second train wants to turn, but the setting follows the holder at index 0, which goes
    // straight.
    EXPECT_FALSE(sw.switchTracks);
    // The next item is not the other end, so this is a real release. The turning train moves up to
    // index 0 and its request is applied at once.
    cp0->removeSubscription(&straight, net.platforms[0]);
    EXPECT_TRUE(sw.switchTracks);
    EXPECT_EQ(sw.getSubscribedItem(0), &turning);
}

TEST_F(SwitchTest, SecondRequestOfTheSameTrainIsRefused) {
    TrackItem& t = train("Local 1");
    cp0->subscribe(&t, net.platforms[0]);
    // A repeat is recognised by the train, not by the end it comes through. The request is dropped
    // whole: the count stays 1 and the straight setting of the first request stands.
    cp1->subscribe(&t, cp0);  // again, through the other end, turning
    EXPECT_EQ(sw.getSubscribedNumber(), 1);
    EXPECT_FALSE(sw.switchTracks);
    EXPECT_FALSE(sw.getSwitchState(&t));
}

// Several AI trains may carry the same name: each is still its own holder.
TEST_F(SwitchTest, TrainsWithTheSameNameAreTwoHolders) {
    TrackItem& first = train("Local");
    TrackItem& second = train("Local");
    cp0->subscribe(&first, net.platforms[0]);
    cp1->subscribe(&second, cp0);
    ASSERT_EQ(sw.getSubscribedNumber(), 2);
    EXPECT_EQ(sw.getSubscribedItem(1), &second);

    // With a match by name this would drop the entry at index 0, the first train's; holders must
    // be compared by identity.
    cp1->removeSubscription(&second, nullptr);  // the second leaves...
    ASSERT_EQ(sw.getSubscribedNumber(), 1);
    EXPECT_EQ(sw.getSubscribedItem(0), &first);  // ...and the first keeps its hold
}

TEST_F(SwitchTest, ReleaseTowardTheOtherEndKeepsTheHold) {
    TrackItem& t = train("Local 1");
    TrackItem& other = train("Local 2");
    // Holders are now t (turning) and other (straight), so the switch is set for as long as t is
    // at index 0.
    cp0->subscribe(&t, cp1);
    cp0->subscribe(&other, net.platforms[0]);
    sw.switchTracks = false;                // as if someone had changed it
    // A next item equal to the opposite end means that the train is still on the switch, so its
    // entry stays. The call still applies the first holder's setting again, which undoes the
    // manual change above.
    cp0->removeSubscription(&t, cp1);       // entering the connecting spline
    EXPECT_EQ(sw.getSubscribedNumber(), 2);
    EXPECT_TRUE(sw.switchTracks);           // the first reservation re-applied
    cp1->removeSubscription(&t, nullptr);   // leaving it
    EXPECT_EQ(sw.getSubscribedNumber(), 1);
    // Now t is gone and other, which goes straight, decides the setting.
    EXPECT_FALSE(sw.switchTracks);
}

TEST_F(SwitchTest, LastReleaseKeepsTheSetting) {
    TrackItem& t = train("Local 1");
    cp0->subscribe(&t, cp1);
    cp1->removeSubscription(&t, nullptr);
    EXPECT_EQ(sw.getSubscribedNumber(), 0);
    // With no holder left there is no request to apply, so the switch stays as the last train had
    // it.
    EXPECT_TRUE(sw.switchTracks);
    cp1->removeSubscription(&t, nullptr);  // holds nothing: nothing happens
    cp1->removeSubscription(nullptr, nullptr);
    EXPECT_TRUE(sw.switchTracks);
}

TEST_F(SwitchTest, ReservationWithoutNextItemIsRefusedAndLogged) {
    LogCapture log;
    TrackItem& t = train("Local 1");
    // The next item tells a turning train from a straight one, so a reservation cannot do without
    // it. A release can: there null simply means leaving.
    cp0->subscribe(&t, nullptr);
    EXPECT_EQ(sw.getSubscribedNumber(), 0);
    EXPECT_TRUE(log.contains("no next item to track changer, please check code"));
}

TEST_F(SwitchTest, ReleaseDiagnosticsListTheHoldersExamined) {
    TrackItem& a = train("A");
    TrackItem& b = train("B");
    // Only B logs. The diagnostics below belong to B's calls, though they name A as a holder that
    // was looked at.
    b.getComponent<TrainController>()->isLog = true;
    cp0->subscribe(&a, cp1);
    cp0->subscribe(&b, cp1);
    // Created after the reservations, so that their messages are not captured and the checks see
    // the release alone.
    LogCapture log;
    cp1->removeSubscription(&b, nullptr);
    EXPECT_TRUE(log.contains("remove subs called, isremoveTrue changer:Crossover"));
    EXPECT_TRUE(log.contains("REMOVED SUBSTrue changer:Crossover"));
    // Holders are listed in reservation order up to the match, and the leaving train is still
    // among them.
    EXPECT_TRUE(log.contains("subs0:A  train:B\nsubs1:B  train:B\n"));
    // A release by a train that holds nothing still lists what it looked at.
    log.clear();
    cp1->removeSubscription(&b, nullptr);
    EXPECT_FALSE(log.contains("REMOVED SUBS"));
    EXPECT_TRUE(log.contains("subs0:A  train:B\n"));
    // Moving on to the switch's other end: nothing is released.
    log.clear();
    cp0->subscribe(&b, cp1);
    // Moving on to cp1 keeps the hold, so the holder list is not searched and no "subs" line
    // appears.
    cp0->removeSubscription(&b, cp1);
    EXPECT_TRUE(log.contains("remove subs called, isremoveFalse changer:Crossover"));
    EXPECT_FALSE(log.contains("subs0:"));
}

TEST_F(SwitchTest, SubscribedItemOutOfRangeIsNone) {
    TrackItem& t = train("Local 1");
    cp0->subscribe(&t, cp1);
    // With one holder only index 0 is valid. Index 1 is the first past the end, and a negative
    // index must give null as well.
    EXPECT_EQ(sw.getSubscribedItem(1), nullptr);
    EXPECT_EQ(sw.getSubscribedItem(5), nullptr);
    EXPECT_EQ(sw.getSubscribedItem(-1), nullptr);
}

TEST_F(SwitchTest, SecondHolderMayPassOnlyStraightThroughTheOtherEnd) {
    TrackItem& a = train("A");
    TrackItem& b = train("B");
    TrackItem& c = train("C");
    // A passes straight through end 0 on track A, B straight through end 1 on track B.
    cp0->subscribe(&a, net.platforms[0]);
    cp1->subscribe(&b, net.signalB1);
    cp0->subscribe(&c, net.platforms[0]);
    // The answer is true only for the second holder: the first is not compared with itself, and C
    // is refused for its place at index 2.
    EXPECT_FALSE(sw.compareWithFirstElement(&a, cp0));  // the first holder itself
    EXPECT_TRUE(sw.compareWithFirstElement(&b, cp1));
    EXPECT_FALSE(sw.compareWithFirstElement(&c, cp0));  // a third holder
}

TEST_F(SwitchTest, SecondHolderThroughTheSameEndOrTurningMustWait) {
    struct Case {
        const char* what;
        bool secondThroughEnd1;
        bool secondTurns;
        bool firstTurns;
        bool mayPass;
    };
    for (const Case& c : {Case{"same end, both straight", false, false, false, false},
                          Case{"other end, both straight", true, false, false, true},
                          Case{"other end, second turns", true, true, false, false},
                          Case{"other end, first turns", true, false, true, false}}) {
        // A new network for each case, since holders left from the previous one would shift the
        // order that the rule depends on.
        NetworkFixture n;
        ASSERT_TRUE(n.settle());
        ConnectingTrack& s = *n.crossover;
        TrackItem* e0 = s.connectedTrackItems[0].get();
        TrackItem* e1 = s.connectedTrackItems[1].get();
        TrackItem& first = n.addTrainPoint("First", *n.splineA, 10);
        TrackItem& second = n.addTrainPoint("Second", *n.splineB, 10);
        e0->subscribe(&first, c.firstTurns ? e1 : n.platforms[0]);
        TrackItem* via = c.secondThroughEnd1 ? e1 : e0;
        // Turning means that the next item is the end opposite to via. Anything else counts as
        // straight, so platforms[1] serves for both ends.
        TrackItem* next = c.secondTurns ? (via == e0 ? e1 : e0) : n.platforms[1];
        via->subscribe(&second, next);
        EXPECT_EQ(s.compareWithFirstElement(&second, via), c.mayPass) << c.what;
    }
}

TEST_F(SwitchTest, EnteringRuleFollowsDirectionSettingAndForce) {
    struct Case {
        int end;
        Direction travel;
        bool set;
        bool forced;
        bool enters;
    };
    // End 0 admits forward travel and end 1 backward. Only then does the setting or the force
    // matter: end 0 with backward travel stays closed although it is both set and forced.
    for (const Case& c : {Case{0, Direction::forward, true, false, true},
                          Case{0, Direction::forward, false, false, false},
                          Case{0, Direction::backward, true, true, false},  // against the admitted direction
                          Case{0, Direction::forward, false, true, true},   // forced
                          Case{1, Direction::backward, true, false, true},
                          Case{1, Direction::forward, true, true, false},
                          Case{1, Direction::backward, false, true, true}}) {
        sw.switchTracks = c.set;
        sw.force_change = {false, false};
        // Only the tested end is forced, so a rule that read the other end's flag would fail the
        // forced cases.
        sw.force_change[static_cast<size_t>(c.end)] = c.forced;
        EXPECT_EQ(sw.canEnter(c.end, c.travel), c.enters)
            << "end " << c.end << " travel " << static_cast<int>(c.travel) << " set " << c.set << " forced " << c.forced;
    }
}

TEST_F(SwitchTest, ReservationDiagnosticsOnlyForALoggingTrain) {
    LogCapture log;
    TrackItem& quiet = train("Quiet");
    cp0->subscribe(&quiet, cp1);
    EXPECT_FALSE(log.contains("Subscribed:"));

    TrackItem& chatty = train("Chatty");
    chatty.getComponent<TrainController>()->isLog = true;
    cp0->subscribe(&chatty, net.platforms[0]);
    EXPECT_TRUE(log.contains("Subscribed:False Train:Chatty connnector:Crossover  calling itemCP000"));
    // Chatty asked to go straight, hence "Subscribed:False", yet the switch reports True for
    // Quiet, which came first and still decides the setting.
    EXPECT_TRUE(log.contains("Crossoverswitched to :True  train:Quiet  calling itemCP000"));
    cp0->subscribe(&chatty, net.platforms[0]);
    EXPECT_TRUE(log.contains("Already Exists:Chatty item : connnector:Crossover  calling itemCP000"));
}

TEST(SwitchInit, SwitchWithoutCP000FailsClearly) {
    LogCapture log;
    World world;
    GameObject& obj = world.create("Broken Switch");
    auto& sw = obj.addComponent<ConnectingTrack>();
    // A "CP" child does exist, so the failure comes from the missing "CP000" and not from a switch
    // without children.
    world.create("CP001", &obj.transform());
    world.runFrames(3);
    EXPECT_FALSE(sw.initialised());
    EXPECT_TRUE(log.contains("Switch \"Broken Switch\" has no end item \"CP000\""));
}

}  // namespace
}  // namespace vk
