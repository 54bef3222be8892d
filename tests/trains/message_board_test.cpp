// The in-run message board over frames: the table, the queue's priority
// rules, the hints filter, display tokens, the cues and the board's place.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/media/ui.h"
#include "platform/system/prefs.h"
#include "presentation/ui_sound_manager.h"
#include "scene/game.h"
#include "trains/input_controller.h"
#include "trains/message_system.h"
#include "trains/player_train_manager.h"

namespace vk {
namespace {

using M = MessageSystem;

// A board as the head-up display carries it, the interface cues, and the
// player's run supervisor that the queue asks whether the run is on.
struct Board {
    // Sets up everything the board reads before it runs: preferences as a world service, six cue
    // sources, the run supervisor and the menu with its symbol and text children. hints goes into
    // the "gameplay1" preference and aspect into a static of InputController, so each Board has to
    // set both anew. The first world.step() comes before init(), so the components have had a
    // frame by the time the board is reset.
    explicit Board(int hints = 1, int aspect = 3) {
        prefs = std::make_shared<MemoryPreferences>();
        prefs->setInt("gameplay1", hints);
        prefs->setInt("helpCounter", 10);
        world.setService<Preferences>(prefs);
        installAudio(world);
        GameObject& cues = world.create("UISoundObject");
        for (int i = 0; i < 6; ++i) {
            auto& s = cues.addComponent<AudioSource>();
            s.playOnAwake = false;
            s.clip = AssetPath{"sounds/ui/cue_" + std::to_string(i) + ".wav"};
            // Filled in creation order, so index i in sources is the source holding cue_i.wav. The
            // numbers that cuesPlaying() returns, and that the cue test expects, rely on this
            // order.
            sources.push_back(&s);
        }
        cues.addComponent<UISoundManager>();
        GameObject& player = world.create("player");
        Game::playerTrainManager = &player.addComponent<PlayerTrainManager>();
        GameObject& menu = world.create("MessageMenu");
        bg = &menu.addComponent<UiImage>();
        GameObject& symbolObject = world.create("symbol", &menu.transform());
        symbol = &symbolObject.addComponent<UiImage>();
        GameObject& textObject = world.create("message_Text", &menu.transform());
        text = &textObject.addComponent<Text>();
        board = &menu.addComponent<M>();
        board->messageBG = bg;
        board->messageSymbol = symbol;
        // Nine symbols named by index, so a test can read a category's number back from the sprite
        // path the board picked.
        for (int i = 0; i < 9; ++i) board->categorySymbols.push_back(AssetPath{"hud/category_" + std::to_string(i) + ".png"});
        InputController::aspectRatio = aspect;
        world.step();
        board->init();
    }
    // The supervisor reference, the queue and the displayed flag are static and outlive this
    // world. One test ends with id 31 still queued; left there, it would be waiting when the next
    // Board runs its first frame. The body runs before the members are destroyed, so the world
    // still exists at this point.
    ~Board() {
        Game::playerTrainManager.reset();
        M::queue.clear();
        M::messageDisplayed = false;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step();
    }
    // The text on the board, or nothing while it is out of view.
    std::optional<std::string> shown() const {
        // Being in view is asked of the board, not judged from the text. A board in view with a
        // blank text therefore counts as shown, which the default-entry flow needs to tell apart
        // from no board at all.
        if (!board->boardShown()) return std::nullopt;
        return text->value();
    }
    // Reports the sources playing at this moment in ascending order, so a test can compare the
    // result with an exact list: {0} means that cue_0 plays and the other five are silent.
    std::vector<int> cuesPlaying() const {
        std::vector<int> out;
        for (size_t i = 0; i < sources.size(); ++i)
            if (sources[i]->isPlaying()) out.push_back(static_cast<int>(i));
        return out;
    }
    void silence() {
        for (auto* s : sources) s->stop();
    }

    // Owns the objects that the raw pointers below refer to. They are valid only as long as the
    // Board itself, so a test must not keep them beyond it.
    World world;
    std::shared_ptr<MemoryPreferences> prefs;
    std::vector<AudioSource*> sources;
    M* board = nullptr;
    Text* text = nullptr;
    UiImage* bg = nullptr;
    UiImage* symbol = nullptr;
};

// Turns an entry's seconds into world steps: 3 s is 180 steps and 25 s is 1500. The frame numbers
// in the flows hold only while one step lasts 1/60 s in these tests.
constexpr int kFps = 60;

TEST(MessageBoard, TableHoldsEveryEntryAsAuthored) {
    Board b;
    const auto& k = b.board->kind;
    struct Row { int id; const char* phrase; int s; M::categories c; M::polarities p; M::color col; M::priorities pri; };
    using C = M::categories;
    using P = M::polarities;
    using K = M::color;
    using R = M::priorities;
    // A sample of the table, not the whole of it. The entries left out are covered by the list of
    // defined ids further down, which checks that they exist but not how they look.
    const Row rows[] = {
        {1, "CAUTION AHEAD", 3, C::signal, P::neutral, K::yellow, R::medium},
        {2, "BROKE SIGNAL", 3, C::signal, P::negative, K::red, R::medium},
        {5, "REACHED", 3, C::station, P::positive, K::blue, R::medium},
        {6, "APPROACHING STATION", 7, C::station, P::neutral, K::blue, R::medium},
        {11, "SKIPPED TARGET STATION; END OF SIMULATION", 25, C::lose, P::neutral, K::red, R::high},
        {12, "EMERGENCY BRAKE APPLIED", 2, C::speed, P::negative, K::red, R::low},
        {22, "SIMULATION SUCCESSFULLY COMPLETED", 25, C::win, P::neutral, K::greener, R::high},
        {25, "PASSENGERS HAVE BOARDED; WAIT FOR ROUTE TO BE CLEARED", 2, C::route, P::negative, K::lightBlue, R::low},
        {28, "GOODS ARE BEING LOADED INTO THE TRAIN", 10, C::station, P::neutral, K::blue, R::low},
        {31, "YOU HAVE WANDERED OFF YOUR ROUTE; END OF SIMULATION.", 25, C::lose, P::neutral, K::red, R::high},
        {32, "CRASHED INTO BUFFER", 5, C::station, P::neutral, K::red, R::medium},
        {41, "APPROACHING LINE MAINTENANCE AREA. GO SLOWLY.", 5, C::experience, P::neutral, K::yellow2, R::high},
        {45, "GAME OVER", 25, C::lose, P::neutral, K::red, R::high},
        {49, "YOU ARE EXPERIENCING CHENNAI PORT", 5, C::experience, P::neutral, K::yellow2, R::high},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(k[r.id].phrase, r.phrase);
        EXPECT_EQ(k[r.id].duration, r.s);
        EXPECT_EQ(k[r.id].category, r.c);
        EXPECT_EQ(k[r.id].polarity, r.p);
        EXPECT_EQ(k[r.id].color, r.col);
        EXPECT_EQ(k[r.id].priority, r.pri);
    }
    // Every defined entry: ids 1-6, 8-13, 22-34, 37, 38, 40, 41, 43-49 and the tutorial 51-60.
    std::vector<int> defined;
    // An id counts as defined when its phrase is not empty. Giving a phrase to an unused id, or
    // dropping one, therefore fails the comparison below even if no row above names that id.
    for (int i = 0; i < M::kMessages; ++i)
        if (!k[i].phrase.empty()) defined.push_back(i);
    // The pieces add up to 12 + 13 + 11 + 10 = 46 ids. They are appended in ascending order
    // because defined is collected that way and the vectors are compared element by element.
    std::vector<int> expected = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13};
    for (int i = 22; i <= 34; ++i) expected.push_back(i);
    for (int i : {37, 38, 40, 41, 43, 44, 45, 46, 47, 48, 49}) expected.push_back(i);
    for (int i = 51; i <= 60; ++i) expected.push_back(i);
    EXPECT_EQ(defined, expected);
    // Ids without a phrase still have to hold usable defaults, since they can be queued: one of
    // the flows shows id 35 for the default three seconds. The ids sit in the gaps between defined
    // ranges and at both ends of the table; 64 is already refused by the queue.
    for (int i : {0, 7, 14, 21, 35, 36, 39, 42, 50, 61, 63}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(k[i].duration, 3);
        EXPECT_EQ(k[i].category, C::station);
        EXPECT_EQ(k[i].color, K::blue);
        EXPECT_EQ(k[i].priority, R::low);
    }
    // Tutorial entries carry an angle, a position and a direction on top of the usual fields, so
    // one of them is checked for these as well.
    EXPECT_EQ(k[53].phrase, "PUSH ACCELERATOR UP TO MOVE TRAIN");
    EXPECT_EQ(k[53].angle, M::angles::up);
    EXPECT_EQ(k[53].position, 2);
    EXPECT_EQ(k[53].direction, M::directions::vertical);
    EXPECT_EQ(k[60].category, C::tutorial);
    EXPECT_EQ(k[60].color, K::white);
    // The colour table is indexed by the numeric value of the enum. Reordering the enum without
    // the table would give messages the wrong colour, and these two lines would catch it for the
    // entries they read.
    EXPECT_EQ(b.board->colors[static_cast<int>(K::yellow2)], color32(255, 235, 0, 255));
    EXPECT_EQ(b.board->colors[static_cast<int>(K::blue)], color32(50, 83, 159, 255));
}

// Calls init() while message 3 is on the board and 9 is still waiting, so both the shown and the
// queued state have something to lose. The board must come out as it was before its first message.
TEST(MessageBoard, InitFreesTheBoardAndEmptiesTheQueue) {
    Board b;
    b.board->messageQueue(3);
    b.board->messageQueue(9);
    b.frames(1);
    ASSERT_EQ(b.shown(), "GOOD GOING");
    b.board->init();
    EXPECT_TRUE(M::queue.empty());
    EXPECT_FALSE(M::messageDisplayed);
    EXPECT_EQ(b.shown(), std::nullopt);
    // Height 1000 is where the board is parked out of view. The heights it comes in at, tested
    // further down, lie between 326 and 601, with x staying at 4.
    EXPECT_EQ(b.board->transform().localPosition(), (Vec3{4, 1000, 0}));
    EXPECT_TRUE(b.board->is_firsttimeDisplay);
}

// One flow of the board over frames: at each listed frame, ids are queued
// (before the frame runs) and the board is expected to show a text (or
// nothing) after it.
struct Step {
    // Counted from 1 and strictly rising within a flow, because each step runs at least one frame.
    // Two steps with the same number would put the second one a frame later than written.
    int frame;
    std::vector<int> queue;
    std::optional<std::string> expect;
};
struct Flow {
    const char* name;
    // Passed to the Board constructor as the hints preference: 1 lets low messages up, 0 filters
    // them out.
    int hints;
    std::vector<Step> steps;
};

TEST(MessageBoard, FlowsOverFrames) {
    const std::string none;
    // Frames are chosen a little to either side of a change. A 3 s message queued before frame 1
    // is checked after frames 179 and 182, leaving the exact frame of its going open. In the flow
    // with 9 queued twice, the board is empty after frame 181 and back by 184, so there is a short
    // gap even between equal messages.
    const Flow flows[] = {
        {"a low message stays its three seconds", 1,
         {{1, {3}, "GOOD GOING"}, {3 * kFps - 1, {}, "GOOD GOING"}, {3 * kFps + 2, {}, std::nullopt}}},
        {"a medium one drops the waiting low one", 1,
         {{1, {9, 3}, "WAIT FOR GREEN LIGHT"}, {2, {5}, "REACHED"}, {2 + 3 * kFps + 2, {}, std::nullopt}}},
        {"a medium one replaces a low one on the board and is seen its full time", 1,
         {{1, {3, 10}, "GOOD GOING"}, {60, {1}, "CAUTION AHEAD"},
          // 3's own time ends at frame 181: its sequence no longer hides 1.
          {200, {}, "CAUTION AHEAD"}, {60 + 3 * kFps - 1, {}, "CAUTION AHEAD"},
          {60 + 3 * kFps + 2, {}, std::nullopt}}},
        {"a high one empties the queue and replaces anything", 1,
         {{1, {1, 3, 9}, "CAUTION AHEAD"}, {30, {22}, "SIMULATION SUCCESSFULLY COMPLETED"},
          {400, {}, "SIMULATION SUCCESSFULLY COMPLETED"}, {30 + 25 * kFps - 1, {}, "SIMULATION SUCCESSFULLY COMPLETED"},
          {30 + 25 * kFps + 2, {}, std::nullopt}}},
        {"a high one queued twice while waiting comes up once", 1,
         {{1, {33, 33}, "YOU ARE EXPERIENCING RUSH HOUR"}, {5 * kFps + 3, {}, std::nullopt},
          {5 * kFps + 5, {}, std::nullopt}}},
        {"a low one queued twice shows twice in a row", 1,
         {{1, {9, 9}, "WAIT FOR GREEN LIGHT"}, {3 * kFps + 1, {}, std::nullopt},
          {3 * kFps + 4, {}, "WAIT FOR GREEN LIGHT"}}},
        {"hints off: a low one is passed over at once, arrival shown", 0,
         {{1, {3, 10}, std::nullopt}, {2, {}, std::nullopt}, {3, {5}, "REACHED"}, {3 + 3 * kFps - 1, {}, "REACHED"}}},
        {"hints off: the end codes are shown, also people struck", 0,
         {{1, {46}, "CRASHED INTO PEOPLE; END OF SIMULATION"}, {20 * kFps, {}, "CRASHED INTO PEOPLE; END OF SIMULATION"}}},
        {"a default entry shows an empty board", 1, {{1, {35}, none}, {3 * kFps + 2, {}, std::nullopt}}},
    };
    for (const Flow& f : flows) {
        SCOPED_TRACE(f.name);
        // A new Board for each flow gives it its own hints setting and an empty queue, so no flow
        // depends on the ones before it.
        Board b(f.hints);
        int frame = 0;
        for (const Step& s : f.steps) {
            // Stops one frame short of the target, so that the ids are queued before the listed
            // frame runs. With frame at 1 and a step at 60, the loop runs 58 steps, the ids go in,
            // and the step below is the 60th.
            while (frame + 1 < s.frame) {
                b.world.step();
                ++frame;
            }
            for (int id : s.queue) b.board->messageQueue(id);
            b.world.step();
            ++frame;
            EXPECT_EQ(b.shown(), s.expect) << "after frame " << frame;
        }
    }
}

TEST(MessageBoard, BoardComesInAtTheClassHeightAndTakesTheEntrysLook) {
    // Pairs an aspect class with the height the board comes in at. Message 27 serves for all of
    // them, so its background colour and symbol must stay the same while only the height changes.
    for (auto [cls, y] : {std::pair{0, 601}, {3, 340}, {4, 326}, {6, 550}}) {
        SCOPED_TRACE(cls);
        Board b(1, cls);
        b.board->messageQueue(27);
        b.frames(1);
        // The cast is required: y is an int variable, and brace initialisation does not allow it
        // to narrow to float implicitly.
        EXPECT_EQ(b.board->transform().localPosition(), (Vec3{4, static_cast<float>(y), 0}));
        EXPECT_EQ(b.bg->colorValue(), color32(182, 90, 84, 255));
        EXPECT_EQ(b.symbol->spriteAsset.path, "hud/category_4.png");
    }
}

TEST(MessageBoard, CuesFollowPolarityAndTheBufferCrashes) {
    struct Case { int id; int hints; std::vector<int> cues; };
    // Positive 3 plays cue 0, negative 2 plays cue 1 and neutral 1 plays none. Message 3 does so
    // with hints off too, although the board then passes it over, so the cue does not depend on
    // the text being shown. Message 32 is neutral in the table and still plays cue 3, so the
    // buffer messages are picked by id, not by polarity.
    const Case cases[] = {{3, 1, {0}}, {3, 0, {0}}, {2, 1, {1}}, {13, 1, {4}}, {32, 1, {3}}, {1, 1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Board b(c.hints);
        b.board->messageQueue(c.id);
        b.frames(1);
        EXPECT_EQ(b.cuesPlaying(), c.cues);
    }
}

TEST(MessageBoard, RewrittenPhraseWhileWaitingShowsTheNewest) {
    Board b;
    b.board->messageQueue(22);
    b.board->kind[5].phrase = "REACHED:\tOLD";
    b.board->messageQueue(5);
    // Changes the phrase after 5 was queued but before it is shown. The board must read the table
    // when the message comes up; a copy taken at queueing time would show OLD.
    b.board->kind[5].phrase = "REACHED:\tDADAR";
    b.frames(1);
    ASSERT_EQ(b.shown(), "SIMULATION SUCCESSFULLY COMPLETED");
    // Message 22 holds the board for 25 s, or 1500 frames. The two extra frames cover the gap
    // between messages, after which 5 must be up.
    b.frames(25 * kFps + 2);
    EXPECT_EQ(b.shown(), "REACHED:\tDADAR");
}

TEST(MessageBoard, NothingIsQueuedOnceTheRunIsOverOrForABadId) {
    Board b;
    LogCapture log;
    // The ids just outside both ends of the table. Each one is logged as an exception and leaves
    // the queue empty; the call itself returns normally, so the test carries on.
    b.board->messageQueue(64);
    b.board->messageQueue(-1);
    EXPECT_TRUE(M::queue.empty());
    EXPECT_EQ(log.count(LogLevel::Exception), 2u);
    // Queued while the run is on, and no frame is run, so it is still waiting when the run ends.
    // Afterwards even 22, whose high priority would otherwise empty the queue, must leave it as it
    // is.
    b.board->messageQueue(31);
    Game::playerTrainManager->gameState = PlayerTrainManager::GameState::gameover;
    b.board->messageQueue(3);
    b.board->messageQueue(22);
    EXPECT_EQ(M::queue, (std::deque<int32_t>{31}));
}

TEST(MessageBoard, EachShownMessageIsLoggedAndAMissingCueIsSkipped) {
    Board b;
    LogCapture log;
    b.board->messageQueue(29);
    b.frames(1);
    EXPECT_TRUE(log.contains("message 29: TRACK CHANGER AHEAD"));
    // Without the interface sound object (a cue after the scene) the message
    // still shows; the missing cue is logged once.
    b.frames(3 * kFps + 2);
    // Keeps six slots but empties the references in them, so a cue index still falls inside the
    // list and finds no source behind it.
    UISoundManager::AS.assign(6, {});
    b.board->messageQueue(3);
    b.frames(1);
    EXPECT_NE(b.shown(), std::nullopt);
    // Lets the first message run out: 3 s is 180 frames, plus two. Otherwise the next check could
    // pass on the old message still standing.
    b.frames(3 * kFps + 2);
    b.board->messageQueue(3);
    b.frames(1);
    EXPECT_NE(b.shown(), std::nullopt);
    EXPECT_EQ(log.count(LogLevel::Exception), 0u);
    // Two messages miss their cue here but just one warning may appear, so a scene without sounds
    // does not fill the log.
    size_t cueWarnings = 0;
    for (const auto& r : log.records())
        if (r.text.find("interface cue") != std::string::npos) ++cueWarnings;
    EXPECT_EQ(cueWarnings, 1u);
}

}  // namespace
}  // namespace vk
