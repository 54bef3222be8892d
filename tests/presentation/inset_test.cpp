// The waiting-train inset on a run with AI trains: when the player counts as
// waiting (the red-signal distances, no path, a moving train), the chain
// walk to the last train, opening with its 1.5 s lag and the aerial view,
// the onboard view and minimise, closing, and the mended faults (a chain
// back to the player, a view switch while closing, the watched train's
// sound switch).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/world.h"
#include "platform/media/camera.h"
#include "platform/media/camera_follow.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"
#include "platform/system/prefs.h"
#include "presentation/render_cam_script.h"
#include "scene/game.h"
#include "support/run_fixture.h"
#include "track/path_records.h"
#include "track/signal_controller.h"
#include "track/track_item.h"
#include "track/train_path_finder.h"
#include "trains/acc_brake_controls.h"
#include "trains/ai_train_manager.h"
#include "presentation/train_sound_manager.h"
#include "trains/input_controller.h"
#include "trains/player_train_manager.h"
#include "trains/train_controller.h"

namespace vk {
namespace {

using testing::RunFixture;
using testing::RunOptions;

class InsetRun : public ::testing::Test {
protected:
    void SetUp() override {
        RunOptions o;
        o.seed = 5;
        o.startPlatform = 0;
        o.aiTrains = true;
        o.hudFromTemplate = true;
        run = std::make_unique<RunFixture>(o);
        ASSERT_TRUE(run->start()) << run->failure;
        inset = Game::renderCamScript.get();
        ASSERT_NE(inset, nullptr);
        GameObject& root = inset->gameObject();
        // The game scene's start-up publishes the rig's marker and label.
        ASSERT_TRUE(Game::RenderCamTarget);
        ASSERT_TRUE(Game::RenderCamText);
        (void)root;
        if (!Game::camTargetCount) Game::camTargetCount = &run->world().create("camTargetCount").addComponent<Text>();
        for (auto* ai : run->world().findComponents<AITrainManager>()) ais.push_back(ai);
        ASSERT_GE(ais.size(), 3u);
        // Past the start-up's one opening and closing and the start stop.
        ASSERT_TRUE(run->runUntil([&] { return inset->isRunning && run->now() > 16; }, 30));
        pf = Game::playerTrainManager->trainController->pathFinder.get();
        ASSERT_NE(pf, nullptr);
    }
    TrainController& mover(size_t i) { return *ais.at(i)->getComponent<TrainController>(); }
    TrainPathFinder& finder(size_t i) { return *ais.at(i)->getComponent<TrainPathFinder>(); }
    GameObject* camObject() { return inset->rendercam.get(); }
    void waitFor(size_t i) {
        pf->selected_path = nullptr;
        pf->dependantTrain = &mover(i);
        PlayerTrainManager::speed = 0;
    }
    void stopWaiting() { pf->dependantTrain = nullptr; }
    void seconds(float s) { run->world().runFrames(static_cast<int>(s * 30)); }

    std::unique_ptr<RunFixture> run;
    RenderCamScript* inset = nullptr;
    TrainPathFinder* pf = nullptr;
    std::vector<AITrainManager*> ais;
};

TEST_F(InsetRun, RedSignalDistancesDecideWhetherThePlayerWaits) {
    TrackItem* signal = nullptr;
    for (auto* s : run->world().findComponents<SignalController>()) {
        signal = s->getComponent<TrackItem>();
        s->actualState = SignalState::Red;
        break;
    }
    ASSERT_NE(signal, nullptr);
    PlayerTrainManager& ptm = *Game::playerTrainManager;
    pf->dependantTrain = &mover(0);
    pf->selected_path = std::make_shared<PathType>();
    ptm.stored_track_item[3] = signal;
    PlayerTrainManager::speed = 0;
    for (auto [d, waiting] : {std::pair{0.0f, false}, {0.01f, true}, {299.9f, true}, {300.0f, false}}) {
        SCOPED_TRACE(d);
        ptm.dist_to_trackitem[3] = d;
        EXPECT_EQ(RenderCamScript::playerWaiting(), waiting);
    }
    ptm.dist_to_trackitem[3] = 100;
    signal->getComponent<SignalController>()->actualState = SignalState::Green;
    EXPECT_FALSE(RenderCamScript::playerWaiting());
    // Without a path the waited-for train alone counts...
    pf->selected_path = nullptr;
    EXPECT_TRUE(RenderCamScript::playerWaiting());
    // ...unless the train moves.
    PlayerTrainManager::speed = 5;
    EXPECT_FALSE(RenderCamScript::playerWaiting());
    PlayerTrainManager::speed = 0;
    pf->dependantTrain = nullptr;
    EXPECT_FALSE(RenderCamScript::playerWaiting());
}

TEST_F(InsetRun, ChainsEndAtTheirLastTrainAtARepeatAndBeforeThePlayer) {
    // A waits for B, B for C, C for B: the inset shows C.
    waitFor(0);
    finder(0).dependantTrain = &mover(1);
    finder(1).dependantTrain = &mover(2);
    finder(2).dependantTrain = &mover(1);
    inset->waitingCheck();
    ASSERT_EQ(inset->dependantTrainsList.size(), 3u);
    EXPECT_EQ(inset->dependantTrainsList.back().get(), &mover(2).gameObject());
    EXPECT_EQ(Game::camTargetCount->text, "waiting for " + mover(2).gameObject().name());
    // A chain that comes back to the player's own train ends before it.
    finder(2).dependantTrain = Game::playerTrainManager->trainController.get();
    inset->waitingCheck();
    EXPECT_EQ(inset->dependantTrainsList.back().get(), &mover(2).gameObject());
    for (auto& t : inset->dependantTrainsList) EXPECT_NE(t.get(), Game::player.get());
}

TEST_F(InsetRun, OpensAtTheCheckShowsTheTrainLaterAndClosesAfterTheNextCheck) {
    finder(0).dependantTrain = nullptr;
    waitFor(0);
    GameObject* watched = &mover(0).gameObject();
    AccBrakeControls& levers = *Game::inputController->accbrakecontrols;
    // Up to and just past the next check.
    ASSERT_TRUE(run->runUntil([&] { return inset->isRenderCamActive; }, 2.5f));
    EXPECT_TRUE(camObject()->activeSelf());
    EXPECT_FALSE(levers.gameObject().activeSelf() && levers.accelerator->activeInHierarchy());
    EXPECT_EQ(Game::camTargetCount->text, "waiting for " + watched->name());
    EXPECT_NE(inset->currentTarget.get(), watched);  // the view comes 1.5 s later
    seconds(1.6f);
    EXPECT_EQ(inset->currentTarget.get(), watched);
    EXPECT_EQ(inset->view_state, RenderCamView::aerial);
    auto* follow = camObject()->getComponent<SmoothFollow>();
    EXPECT_EQ(follow->target.get(), watched);
    EXPECT_EQ(follow->height, 50);
    EXPECT_EQ(camObject()->getComponent<Camera>()->fieldOfView, 20);
    EXPECT_EQ(Game::RenderCamText->text.rfind("Aerial view - ", 0), 0u);
    // The watched train is shown in full, its sound controller on with it.
    seconds(2);
    EXPECT_TRUE(ais[0]->soundActive);
    EXPECT_TRUE(ais[0]->soundManager->gameObject().activeSelf());
    // The marker came down onto the watched train.
    seconds(2);
    EXPECT_EQ(Game::RenderCamTarget->parent(), watched);

    // Onboard view, then minimise and restore.
    inset->RenderCamButtonSwitch();
    EXPECT_EQ(inset->view_state, RenderCamView::cabin);
    EXPECT_EQ(follow->distance, 3);
    EXPECT_EQ(camObject()->getComponent<Camera>()->fieldOfView, 48);
    EXPECT_EQ(follow->target->name(), "camposOnBoard");
    EXPECT_EQ(Game::RenderCamText->text.rfind("Onboard view - ", 0), 0u);
    camObject()->getComponent<Camera>()->setEnabled(false);
    inset->RenderCamButton->setActive(true);
    inset->RenderCamButtonSwitch();  // minimised: no switch
    EXPECT_EQ(inset->view_state, RenderCamView::cabin);
    inset->Rendercam_btns();
    EXPECT_TRUE(camObject()->getComponent<Camera>()->enabled());
    EXPECT_FALSE(inset->RenderCamButton->activeSelf());

    // The player no longer waits: open until 1.5 s after the check finding it.
    stopWaiting();
    float checkAt = -1;
    ASSERT_TRUE(run->runUntil([&] {
        if (checkAt < 0 && Game::RenderCamTarget->parent() == &inset->gameObject()) checkAt = run->now();
        return !inset->isRenderCamActive;
    }, 5));
    EXPECT_FALSE(camObject()->activeSelf());
    EXPECT_EQ(Game::camTargetCount->text, "");
    EXPECT_TRUE(levers.accelerator->activeInHierarchy() || Game::inputController->transform().localScale().x == 0);
    EXPECT_EQ(inset->currentTarget.get(), &inset->gameObject());
}

TEST_F(InsetRun, AViewSwitchWhileClosingDoesNotKeepTheTrainCurrent) {
    finder(0).dependantTrain = nullptr;
    waitFor(0);
    ASSERT_TRUE(run->runUntil([&] { return inset->currentTarget.get() == &mover(0).gameObject(); }, 6));
    stopWaiting();
    ASSERT_TRUE(run->runUntil([&] { return inset->currentTarget.get() == &inset->gameObject(); }, 4));
    inset->RenderCamButtonSwitch();  // a tap during the 1.5 s of closing
    ASSERT_TRUE(run->runUntil([&] { return !inset->isRenderCamActive; }, 3));
    EXPECT_EQ(inset->currentTarget.get(), &inset->gameObject());
    // Waiting for the same train again opens the inset again.
    waitFor(0);
    EXPECT_TRUE(run->runUntil([&] { return inset->isRenderCamActive; }, 3));
}

}  // namespace
}  // namespace vk
