// Signals: state, release by the last holder, setter names, the broadcast.

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "support/network_fixture.h"

namespace vk {
namespace {

using testing::NetworkFixture;

// Checks the rules a SignalController keeps: who holds it, when it falls back to red, which setter
// names it records and how it broadcasts its state. Holders are train points subscribed to the
// signal's track item, while the state is changed on the controller, so the tests work on both
// objects. The fixture also listens to the state event and notes what arrived and when, which lets
// the broadcast test measure the gaps.
class SignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(net.settle());
        signal = net.signalA1->getComponent<SignalController>();
        // Subscribed after the world has settled, so earlier broadcasts are not recorded.
        signal->signalStateChangedEvent.subscribe([this](SignalState s) {
            heard.push_back(s);
            heardAt.push_back(net.world.time().time);
        });
    }
    TrackItem& train(const std::string& name) { return net.addTrainPoint(name, *net.splineA, 10); }

    NetworkFixture net;
    SignalController* signal = nullptr;
    std::vector<SignalState> heard;
    // Runs parallel to heard: entry i of both belongs to the same broadcast.
    std::vector<double> heardAt;
};

TEST_F(SignalTest, StartsRedOnItsOwnItem) {
    EXPECT_EQ(signal->state(), SignalState::Red);
    EXPECT_EQ(signal->track_item.get(), net.signalA1);
}

TEST_F(SignalTest, TurnsRedWhenItsLastHolderLeaves) {
    TrackItem& a = train("A");
    TrackItem& b = train("B");
    net.signalA1->subscribe(&a, nullptr);
    net.signalA1->subscribe(&b, nullptr);
    signal->changeSignalState(SignalState::Green, "A");

    // A set the green, yet its leaving does not end it: release depends on the number of holders
    // left, not on the setter's name.
    net.signalA1->removeSubscription(&a, nullptr);
    EXPECT_EQ(signal->state(), SignalState::Green);  // B still holds it
    net.signalA1->removeSubscription(&b, nullptr);
    EXPECT_EQ(signal->state(), SignalState::Red);
}

TEST_F(SignalTest, HolderIsListedOnceAndReleasedWithoutATrainNothingHappens) {
    TrackItem& a = train("A");
    net.signalA1->subscribe(&a, nullptr);
    net.signalA1->subscribe(&a, nullptr);
    EXPECT_EQ(net.signalA1->getSubscribedNumber(), 1);
    signal->changeSignalState(SignalState::Yellow, "");
    // A null train matches no holder. Yellow must survive as well, since a red signal would mean
    // the call had counted as a release.
    net.signalA1->removeSubscription(nullptr, nullptr);
    EXPECT_EQ(net.signalA1->getSubscribedNumber(), 1);
    EXPECT_EQ(signal->state(), SignalState::Yellow);
}

TEST_F(SignalTest, SetterNamesAreRecordedOnlyWhileLoggingAndNotWhenEmpty) {
    signal->changeSignalState(SignalState::Green, "Local 1");
    EXPECT_TRUE(signal->trains.empty());
    signal->isLog = true;
    signal->changeSignalState(SignalState::Green, "Local 1");
    // An empty name still changes the state but adds no entry. Of the four calls, the first comes
    // before logging and this one has no name, which leaves two names.
    signal->changeSignalState(SignalState::Red, "");
    signal->changeSignalState(SignalState::Yellow, "Local 2:Signal A1");
    EXPECT_EQ(signal->trains, (std::vector<std::string>{"Local 1", "Local 2:Signal A1"}));
}

TEST_F(SignalTest, StateCannotBeWrittenDirectly) {
    LogCapture log;
    // The direct write is refused with a log entry and the signal stays red; changeSignalState is
    // the way that works.
    signal->setState(SignalState::Green);
    EXPECT_EQ(signal->state(), SignalState::Red);
    EXPECT_TRUE(log.contains("CANT SET SIGNAL THIS WAY"));
}

TEST_F(SignalTest, BroadcastsTheLatestStateAtItsOwnRhythm) {
    heard.clear();
    heardAt.clear();
    signal->changeSignalState(SignalState::Yellow, "");
    signal->changeSignalState(SignalState::Green, "");
    EXPECT_TRUE(heard.empty());  // a change raises nothing by itself
    net.world.runSeconds(20);
    // Also guarantees at least five gaps for the loop below, which would pass without checking
    // anything on fewer than two broadcasts.
    ASSERT_GE(heard.size(), 6u);
    for (SignalState s : heard) EXPECT_EQ(s, SignalState::Green);  // only the second state is ever seen
    const double frame = net.world.options().frameDelta;
    for (size_t i = 1; i < heardAt.size(); ++i) {
        EXPECT_GE(heardAt[i] - heardAt[i - 1], SignalController::kBroadcastMinSeconds) << i;
        // World time advances in frames, so a wait can end somewhat past its limit; three frames
        // of slack cover that. The lower bound needs none.
        EXPECT_LE(heardAt[i] - heardAt[i - 1], SignalController::kBroadcastMaxSeconds + 3 * frame) << i;
    }
}

TEST_F(SignalTest, UnheldSignalIsResetByTheOptionalCheck) {
    signal->changeSignalState(SignalState::Green, "");
    // The check runs only if started. This signal has no holder, so no removal could turn it red.
    signal->startSequence(signal->checkIfActive());
    // Green at 2.5 s and red at 3.5 s place the reset between those two times.
    net.world.runSeconds(2.5f);
    EXPECT_EQ(signal->state(), SignalState::Green);
    net.world.runSeconds(1.0f);
    EXPECT_EQ(signal->state(), SignalState::Red);
}

}  // namespace
}  // namespace vk
