// Signal heads following their signal's broadcast, and the blinking lamp.

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/media/render.h"
#include "support/network_fixture.h"
#include "track/changing_signal.h"

namespace vk {
namespace {

using testing::NetworkFixture;

// Runs a simulated world from the network fixture and checks that a signal head takes its state
// and lamp material from its signal's broadcast, not from the change itself. Most tests follow one
// path: change the state on the SignalController, run the world past a broadcast, then read the
// head's current_state and the materials on its lamp's renderer. The pointers are borrowed from
// objects in the fixture's world, so a test that destroys one of them must read its result
// elsewhere. The RedLight test at the end stands apart and builds a world of its own.
class SignalHeadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here ends SetUp and keeps the test body from running, so the pointers
        // below are not used while still null.
        ASSERT_TRUE(net.settle());
        signal = net.signalA1->getComponent<SignalController>();
        head = net.headA1->getComponent<ChangingSignal>();
        lamp = net.headA1->findChild("SignalRed")->getComponent<Renderer>();
    }
    // Long enough for at least one broadcast of every signal.
    void waitForBroadcast() { net.world.runSeconds(SignalController::kBroadcastMaxSeconds + 0.1f); }

    NetworkFixture net;
    SignalController* signal = nullptr;
    ChangingSignal* head = nullptr;
    Renderer* lamp = nullptr;
};

TEST_F(SignalHeadTest, HeadShowsOnlyTheStateItsSignalBroadcasts) {
    signal->changeSignalState(SignalState::Yellow, "");
    signal->changeSignalState(SignalState::Green, "");
    EXPECT_EQ(head->current_state, SignalState::Red);  // nothing until the broadcast
    waitForBroadcast();
    EXPECT_EQ(head->current_state, SignalState::Green);
    ASSERT_EQ(lamp->sharedMaterials().size(), 1u);
    // The list is indexed by state: entry 0 is the red material and entry 2 the green one.
    EXPECT_EQ(lamp->sharedMaterial(), net.lampMaterials[2]);
    // The other signal's head is untouched.
    EXPECT_EQ(net.headB1->getComponent<ChangingSignal>()->current_state, SignalState::Red);
}

TEST_F(SignalHeadTest, HeadKeepsItsMaterialWhileTheStateIsUnchanged) {
    // A red signal never replaces the authored lamp, whatever it is.
    Material& authored = net.world.create("Authored Lamp").addComponent<Material>();
    // Two entries make a replacement visible by count: a head that shows a state leaves a list of
    // one, so a size still at 2 proves it did not touch the lamp.
    lamp->setMaterials({&authored, &authored});
    waitForBroadcast();
    EXPECT_EQ(lamp->sharedMaterials().size(), 2u);

    signal->changeSignalState(SignalState::Green, "");
    waitForBroadcast();
    // Swaps the material behind the head's back while its current_state is already Green. If the
    // head reapplied its material at every broadcast, the authored one would be gone after the
    // next wait.
    lamp->setMaterials({&authored});
    waitForBroadcast();  // green again: already shown, nothing replaced
    EXPECT_EQ(lamp->sharedMaterial(), &authored);
}

TEST_F(SignalHeadTest, HeadReturnsToRedWithItsSignal) {
    TrackItem& t = net.addTrainPoint("Local 1", *net.splineA, 10);
    net.signalA1->subscribe(&t, nullptr);
    signal->changeSignalState(SignalState::Green, "Local 1");
    waitForBroadcast();
    // Removing the only holder turns the signal red without a call to changeSignalState. The head
    // still learns of it through the broadcast, hence the second wait.
    net.signalA1->removeSubscription(&t, nullptr);
    waitForBroadcast();
    EXPECT_EQ(head->current_state, SignalState::Red);
    EXPECT_EQ(lamp->sharedMaterial(), net.lampMaterials[0]);
}

TEST_F(SignalHeadTest, DestroyedHeadLeavesTheBroadcastToTheOthers) {
    GameObject& second = net.world.create("Second Head A1");
    // The lamp is a child object with this name and a renderer. Without it the head would only
    // warn and never take the new state.
    net.world.create("SignalRed", &second.transform()).addComponent<MeshRenderer>();
    second.addComponent<ChangingSignal>().signalitem = &net.signalA1->gameObject();
    // Lets the second head start, with signalitem already set, before the first one is destroyed.
    net.world.step();
    net.world.destroyImmediate(*net.headA1);
    signal->changeSignalState(SignalState::Yellow, "");
    waitForBroadcast();
    EXPECT_EQ(second.getComponent<ChangingSignal>()->current_state, SignalState::Yellow);
}

TEST_F(SignalHeadTest, HeadWithoutLampWarnsAndTheBroadcastGoesOn) {
    LogCapture log;
    net.world.destroyImmediate(*net.headA1->findChild("SignalRed"));
    GameObject& other = net.world.create("Other Head A1");
    net.world.create("SignalRed", &other.transform()).addComponent<MeshRenderer>();
    other.addComponent<ChangingSignal>().signalitem = &net.signalA1->gameObject();
    net.world.step();
    signal->changeSignalState(SignalState::Green, "");
    // Long enough for at least two broadcasts, so the head without a lamp fails repeatedly while
    // the other must still receive the state.
    net.world.runSeconds(2 * SignalController::kBroadcastMaxSeconds + 0.2f);
    EXPECT_TRUE(log.contains("Signal head \"Signal Head A1\" cannot show its state: no renderer on its child"));
    EXPECT_EQ(other.getComponent<ChangingSignal>()->current_state, SignalState::Green);
}

// A head that could not put its lamp material up has not shown the state: it
// says so once and tries again at every broadcast until it can.
TEST_F(SignalHeadTest, HeadThatCouldNotShowAStateTriesAgainAtTheNextBroadcast) {
    LogCapture log;
    // A copy, not a reference: it must keep the full list while the original is cut down.
    auto materials = net.inputController->signal_mat;
    net.inputController->signal_mat.resize(1);  // only red
    signal->changeSignalState(SignalState::Green, "");
    // Three maximum intervals give the head more than one failed attempt, without which the count
    // of one warning below would prove nothing.
    net.world.runSeconds(3 * SignalController::kBroadcastMaxSeconds);
    // The failed state is not recorded as shown. Were it stored as Green, the next broadcast would
    // look unchanged and the lamp would never be retried.
    EXPECT_EQ(head->current_state, SignalState::Red);
    size_t warnings = 0;
    for (auto& r : log.records())
        warnings += r.text.find("Signal head \"Signal Head A1\" cannot show its state") != std::string::npos;
    EXPECT_EQ(warnings, 1u);

    net.inputController->signal_mat = materials;
    // No new state change is made here; the repeated broadcast of the same Green is enough to
    // trigger the retry.
    waitForBroadcast();
    EXPECT_EQ(head->current_state, SignalState::Green);
    EXPECT_EQ(lamp->sharedMaterial(), net.lampMaterials[2]);
}

TEST(RedLight, BlinksGreyAtOnceThenWhiteAndGreyEveryHalfSecond) {
    World world;
    GameObject& obj = world.create("Lamp");
    auto& r = obj.addComponent<MeshRenderer>();
    r.setMaterials({&world.create("Lamp Material").addComponent<Material>()});
    obj.addComponent<RedLight>();
    const Color grey = color32(133, 133, 133, 255), white = color32(255, 255, 255, 255);
    world.step();  // starts
    // The first colour is set in the starting frame, before any half second has passed. White is
    // then due at 0.5 s and grey again at 1.0 s.
    EXPECT_EQ(r.material()->color, grey);
    world.runSeconds(0.5f);
    EXPECT_EQ(r.material()->color, white);
    world.runSeconds(0.5f);
    EXPECT_EQ(r.material()->color, grey);
}

}  // namespace
}  // namespace vk
