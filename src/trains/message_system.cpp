// The in-run message board: the message table, the queue with its priority
// rules, the hints filter, the display, show and hide sequences and the
// help arrow.
#include "trains/message_system.h"

#include <stdexcept>
#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/media/render.h"
#include "platform/media/ui.h"
#include "platform/system/prefs.h"
#include "presentation/ui_sound_manager.h"
#include "scene/game.h"
#include "services/feature_manager.h"
#include "trains/input_controller.h"
#include "trains/player_train_manager.h"

namespace vk {

namespace {

using M = MessageSystem;
using cat = M::categories;
using pol = M::polarities;
using col = M::color;
using pri = M::priorities;
using ang = M::angles;
using dir = M::directions;

// Interface cues played besides the polarity cue.
constexpr size_t kCueBufferCrashEnd = 4;  // with id 13
constexpr size_t kCueBufferCrash = 3;     // with id 32
// Help-arrow swing: the arrow goes between these local coordinates and stops
// after this many half-swings in a scene.
constexpr float kArrowReach = 20;
constexpr int32_t kArrowHalfSwings = 14;

// With no preference service every setting reads as 0, the same as an unset key, so hints end up
// filtered and no tutorial is forced.
int32_t prefInt(World& w, std::string_view key) {
    Preferences* p = w.service<Preferences>();
    return p ? p->getInt(key, 0) : 0;
}

// A cue missing from the registry (no interface sound object, or a scene
// that ended) is skipped, logged once: the message still shows.
void playCue(size_t index) { UISoundManager::playCue(index); }

}  // namespace

// Only these four fields are registered for authored values. The table, the colours and the board
// heights are filled in code by init, so changes to them belong there.
void MessageSystem::describe(Fields<MessageSystem>& f) {
    f.field("incrementValue", &MessageSystem::incrementValue)
        .field("messageSymbol", &MessageSystem::messageSymbol)
        .field("messageBG", &MessageSystem::messageBG)
        .field("categorySymbols", &MessageSystem::categorySymbols);
}

// The test goes by id, not by priority or category, so renumbering an entry in setTable means
// changing this list too. With hints off, id 8 stays off the board but id 5 is shown.
bool MessageSystem::keptWithoutHints(int32_t id) {
    // 46 (people struck) is an end-of-run code like the others.
    return id == 5 || id == 11 || id == 13 || id == 22 || id == 31 || id == 46;
}

// Must run before any message is raised, since it fills the table that messageQueue and
// showMessage read. If the text object is missing, the throw skips the hide, the queue reset and
// setTable, which leaves every entry at its default with an empty phrase.
void MessageSystem::init() {
    try {
        for (auto& m : kind) m = Message();
        // Rows follow the order of the color enum, because showMessage uses the enum value as the
        // index: color::red is 1 and picks {208, 16, 3}. A new colour needs a row at the matching
        // place and a larger kColours.
        const int rgba[kColours][4] = {{255, 207, 0, 255}, {208, 16, 3, 255},  {3, 240, 72, 255},
                                       {50, 83, 159, 255}, {182, 90, 84, 255}, {73, 73, 73, 255},
                                       {0, 152, 1, 255},   {202, 93, 22, 255}, {255, 255, 255, 255},
                                       {76, 161, 178, 255}, {255, 235, 0, 255}};
        for (int i = 0; i < kColours; ++i) colors[i] = color32(rgba[i][0], rgba[i][1], rgba[i][2], rgba[i][3]);
        // An unset "gameplay1" gives 0 here and replaces the field's default of 1.
        hints = prefInt(world(), "gameplay1");
        tutorial = prefInt(world(), "gameplay2");
        // Indexed by InputController::aspectRatio, so class 2 puts the board at y 396. Each height
        // has to stay below kHiddenY, or boardShown would report a visible board as hidden.
        messageBoardY = {601, 441, 396, 340, 326, 360, 550, 601};
        is_firsttimeDisplay = true;
        // The reference is class-wide and may still point at the previous scene's text, so it is
        // looked up again for each run.
        GameObject* textObject = world().find("message_Text");
        if (!textObject || !textObject->getComponent<Text>()) throw std::runtime_error("no \"message_Text\" text");
        messageText = textObject->getComponent<Text>();
        // Clears a busy flag left over from the last run, which would otherwise keep update from
        // showing anything.
        beginHide();
        queue.clear();
        setTable();
        Preferences* prefs = world().service<Preferences>();
        // Help is given while the stored count is 0 to 4, and each such run writes back one more.
        // A count of 4 still gets help and stores 5; the next run finds 5 and leaves the count
        // alone.
        int32_t help = prefs ? prefs->getInt("helpCounter", 0) : 0;
        if (help <= 4) {
            if (prefs) prefs->setInt("helpCounter", help + 1);
            helpRequired = true;
        }
        // A one-time request: help is switched on even when the count above is used up, and the
        // stored setting goes back to 0 so that the next run doesn't repeat it.
        if (tutorial == 1) {
            tutorial = 0;
            if (prefs) prefs->setInt("gameplay2", 0);
            helpRequired = true;
        }
    } catch (...) {
        FeatureManager::handleCurrentException("MessageSystem.init");
    }
}

// Relies on init having reset all entries first. An id without a line here, such as 7, keeps the
// default entry: empty phrase, 3 seconds, low priority. Callers and showMessage refer to entries
// by number, so the ids must stay fixed.
void MessageSystem::setTable() {
    auto msg = [this](int id, const char* p, int s, cat c, pol o, col k, pri r) { kind[id] = Message(p, s, c, o, k, r); };
    msg(1, "CAUTION AHEAD", 3, cat::signal, pol::neutral, col::yellow, pri::medium);
    msg(2, "BROKE SIGNAL", 3, cat::signal, pol::negative, col::red, pri::medium);
    msg(3, "GOOD GOING", 3, cat::signal, pol::positive, col::green, pri::low);
    msg(4, "NEXT STOP", 3, cat::station, pol::neutral, col::blue, pri::low);
    msg(5, "REACHED", 3, cat::station, pol::positive, col::blue, pri::medium);
    msg(6, "APPROACHING STATION", 7, cat::station, pol::neutral, col::blue, pri::medium);
    msg(8, "STATION MISSED", 3, cat::station, pol::negative, col::grey, pri::medium);
    msg(9, "WAIT FOR GREEN LIGHT", 3, cat::signal, pol::neutral, col::yellow, pri::low);
    msg(10, "OVERSPEEDING", 3, cat::speed, pol::neutral, col::orange, pri::low);
    // The end-of-run entries (11, 13, 22, 31, 45, 46) share high priority, which clears everything
    // else, and a 25 second hold. They are neutral, so no polarity cue plays for them.
    msg(11, "SKIPPED TARGET STATION; END OF SIMULATION", 25, cat::lose, pol::neutral, col::red, pri::high);
    msg(12, "EMERGENCY BRAKE APPLIED", 2, cat::speed, pol::negative, col::red, pri::low);
    msg(13, "CRASHED INTO BUFFER; END OF SIMULATION", 25, cat::lose, pol::neutral, col::red, pri::high);
    msg(22, "SIMULATION SUCCESSFULLY COMPLETED", 25, cat::win, pol::neutral, col::greener, pri::high);
    msg(23, "WAIT FOR PASSENGERS TO BOARD THE TRAIN", 6, cat::station, pol::neutral, col::blue, pri::low);
    msg(24, "PASSENGERS HAVE BOARDED; YOU MAY PROCEED", 3, cat::route, pol::neutral, col::lightBlue, pri::low);
    msg(25, "PASSENGERS HAVE BOARDED; WAIT FOR ROUTE TO BE CLEARED", 2, cat::route, pol::negative, col::lightBlue,
        pri::low);
    msg(26, "YOUR ROUTE IS CLEAR; YOU MAY PROCEED", 3, cat::route, pol::positive, col::lightBlue, pri::low);
    msg(27, "TRACK CHANGER AHEAD; REDUCE SPEED TO 30", 3, cat::trackChange, pol::neutral, col::maroon, pri::low);
    msg(28, "GOODS ARE BEING LOADED INTO THE TRAIN", 10, cat::station, pol::neutral, col::blue, pri::low);
    msg(29, "TRACK CHANGER AHEAD", 3, cat::trackChange, pol::neutral, col::maroon, pri::low);
    msg(30, "GOODS HAVE BEEN LOADED; YOU MAY PROCEED", 3, cat::route, pol::neutral, col::lightBlue, pri::low);
    msg(31, "YOU HAVE WANDERED OFF YOUR ROUTE; END OF SIMULATION.", 25, cat::lose, pol::neutral, col::red, pri::high);
    // Shares its opening words with 13 but is only medium and holds for 5 seconds. Both ids are
    // tested by number in showMessage for their extra cue.
    msg(32, "CRASHED INTO BUFFER", 5, cat::station, pol::neutral, col::red, pri::medium);
    // The experience entries are high, so raising two in the same frame leaves just the second:
    // the first is cleared from the queue before update can show it.
    msg(33, "YOU ARE EXPERIENCING RUSH HOUR", 5, cat::experience, pol::neutral, col::yellow2, pri::high);
    msg(34, "YOU ARE EXPERIENCING LADIES ONLY", 5, cat::experience, pol::neutral, col::yellow2, pri::high);
    msg(37, "YOU ARE EXPERIENCING DABBAWALAS", 5, cat::experience, pol::neutral, col::yellow2, pri::high);
    msg(38, "YOU ARE EXPERIENCING MATCH DAY", 5, cat::experience, pol::neutral, col::yellow2, pri::high);
    msg(40, "APPROACHING RAIL ROKO. STOP AND GO.", 5, cat::experience, pol::neutral, col::yellow2, pri::high);
    msg(41, "APPROACHING LINE MAINTENANCE AREA. GO SLOWLY.", 5, cat::experience, pol::neutral, col::yellow2,
        pri::high);
    msg(43, "YOU ARE EXPERIENCING VENDOR", 5, cat::experience, pol::neutral, col::yellow2, pri::high);
    msg(44, "YOU ARE EXPERIENCING GANPATI VISARJAN", 5, cat::experience, pol::neutral, col::yellow2, pri::high);
    msg(45, "GAME OVER", 25, cat::lose, pol::neutral, col::red, pri::high);
    msg(46, "CRASHED INTO PEOPLE; END OF SIMULATION", 25, cat::lose, pol::neutral, col::red, pri::high);
    msg(47, "YOU ARE EXPERIENCING PONGAL", 5, cat::experience, pol::neutral, col::yellow2, pri::high);
    msg(48, "YOU ARE EXPERIENCING JALLIKATTU", 5, cat::experience, pol::neutral, col::yellow2, pri::high);
    msg(49, "YOU ARE EXPERIENCING CHENNAI PORT", 5, cat::experience, pol::neutral, col::yellow2, pri::high);

    // This constructor sets no priority, so tutorial entries stay low and any medium or high
    // message displaces them. Their 3 second duration is not used, because showMessage hands them
    // to helpArrowMove instead of hudMessage.
    auto tut = [this](int id, const char* p, ang a, int pos, dir d) {
        kind[id] = Message(p, 3, cat::tutorial, pol::neutral, col::white, a, pos, d);
    };
    // The position runs from 0 to 9 and indexes arrowPositions, so another entry with a new
    // position needs kArrowPositions raised. Left and right arrows swing horizontally, up and down
    // arrows vertically.
    tut(51, "WAITING VIEW SHOWS TRAINS CURRENTLY OCCUPYING YOUR ROUTE", ang::right, 0, dir::horizontal);
    tut(52, "MAINTAIN SPEED BELOW 30 KMPH DURING TRACK CHANGE", ang::right, 1, dir::horizontal);
    tut(53, "PUSH ACCELERATOR UP TO MOVE TRAIN", ang::up, 2, dir::vertical);
    tut(54, "ALWAYS DRIVE WITHIN SPEED LIMITS TO AVOID DERAILMENT", ang::down, 3, dir::vertical);
    tut(55, "NOT STOPPING AT RED SIGNAL WILL END THE SIMULATION", ang::left, 4, dir::horizontal);
    tut(56, "STOP THE TRAIN WHEN DISTANCE IS LESS THAN 15", ang::down, 5, dir::vertical);
    tut(57, "REACH NEXT STATION IN TIME", ang::up, 6, dir::vertical);
    tut(58, "USE OF EMERGENCY BRAKE RESULTS IN PENALTY", ang::left, 7, dir::horizontal);
    tut(59, "TO REVERSE THE TRAIN STOP AND PRESS HERE", ang::right, 8, dir::horizontal);
    tut(60, "REVERSE THE TRAIN TO REACH THE MISSED STATION", ang::right, 9, dir::horizontal);
}

// Only queues the id; update puts it on the board later. Repeats are not filtered, so a low id
// raised twice is queued twice.
void MessageSystem::messageQueue(int32_t q) {
    try {
        // A message raised in any other game state is dropped, not kept for later.
        if ((*Game::playerTrainManager).gameState != PlayerTrainManager::GameState::playing) return;
        // Has to come before the table is indexed, as operator[] does no range check. The throw is
        // caught below, so a bad id is reported and not queued.
        if (q < 0 || q >= kMessages) throw std::out_of_range("message id " + std::to_string(q) + " outside 0 to 63");
        switch (kind[static_cast<size_t>(q)].priority) {
        case priorities::medium:
            // Waiting medium and high ids keep their order. With 3, 5, 10 waiting, raising 8
            // removes the low 3 and 10 and leaves 5, 8.
            std::erase_if(queue, [this](int32_t id) {
                return id >= 0 && id < kMessages && kind[static_cast<size_t>(id)].priority == priorities::low;
            });
            // currentIndex says what is on the board only while messageDisplayed is set, hence the
            // flag is tested first. A medium or high message on show is left to finish, and the
            // new one waits.
            if (messageDisplayed && currentIndex >= 0 && currentIndex < kMessages &&
                kind[static_cast<size_t>(currentIndex)].priority == priorities::low)
                beginHide();
            break;
        case priorities::high:
            // Even waiting high messages go, so the latest high one wins.
            queue.clear();
            if (messageDisplayed) beginHide();
            break;
        case priorities::low:
            break;
        }
        // Comes after the clearing above, so the new id is not removed by its own rule.
        queue.push_back(q);
    } catch (...) {
        FeatureManager::handleCurrentException("MessageSystem.messageQueue");
    }
}

// Shows one message at a time. The id is popped before showMessage runs, so an entry that is
// filtered out there leaves the busy flag clear and the next id is taken on the following frame.
void MessageSystem::update() {
    if (queue.empty() || messageDisplayed) return;
    int32_t id = queue.front();
    queue.pop_front();
    showMessage(id);
}

// Text, tint, symbol and cues are set before the filters are tested. A filtered message therefore
// changes a board that is out of view and is still heard.
void MessageSystem::showMessage(int32_t index) {
    try {
        currentIndex = index;
        const Message& m = kind.at(static_cast<size_t>(index));
        (*messageText).setText(m.phrase);
        (*messageBG).setColor(colors.at(static_cast<size_t>(m.color)));
        UiImage& symbol = (*messageSymbol);
        // There must be a picture for each of the nine categories. With too few, at() throws
        // before messageDisplayed is set, so the message is lost but the board stays free.
        symbol.spriteAsset = categorySymbols.at(static_cast<size_t>(m.category));
        // The polarity value doubles as the cue index: positive plays cue 0 and negative cue 1, so
        // id 2 plays cue 1.
        if (m.polarity != polarities::neutral) playCue(static_cast<size_t>(m.polarity));
        if (index == 13)
            playCue(kCueBufferCrashEnd);
        else if (index == 32)
            playCue(kCueBufferCrash);
        // Tested before the hints setting, so tutorial entries depend on helpRequired alone.
        if (index >= 51) {
            if (!helpRequired) return;
            (*arrowParent).transform().setLocalPosition(arrowPositions.at(static_cast<size_t>(m.position)));
            (*helpArrow).transform().setLocalEulerAngles(arrowAngles.at(static_cast<size_t>(m.angle)));
            (*HelpMenu).setActive(true);
            Preferences* prefs = world().service<Preferences>();
            // init has already raised the count for this run, so 2 means the run that started with
            // a stored 1.
            if (prefs && prefs->getInt("helpCounter", 0) == 2) (*skipHelp).setActive(true);
            startSequence(helpArrowMove(m.direction));
            messageDisplayed = true;
            log::info("message " + std::to_string(index) + " (help): " + m.phrase);
            return;
        }
        if (hints != 0 || keptWithoutHints(index)) {
            // The new token makes earlier display sequences stale; the copy passed on lets this
            // one recognise its own display.
            uint64_t token = ++displayToken;
            messageDisplayed = true;
            log::info("message " + std::to_string(index) + ": " + m.phrase);
            startSequence(hudMessage(index, token));
        }
    } catch (...) {
        FeatureManager::handleCurrentException("MessageSystem.showMessage");
    }
}

// Judged by position, not by the busy flag.
bool MessageSystem::boardShown() const { return transform().localPosition().y < kHiddenY; }

// The board is hidden by moving it away, not by deactivating its object.
void MessageSystem::placeBoard(float y) { transform().setLocalPosition({kBoardX, y, 0}); }

void MessageSystem::beginHide() { startSequence(HideMenu()); }

// Example: a display with token 5 is cut short by a high message. The hide makes the count 6 and
// the next display 7, so when the first sequence wakes, 5 no longer matches and the newer message
// stays.
Co MessageSystem::hudMessage(int32_t a, uint64_t token) {
    startSequence(showMenu());
    co_await waitSeconds(static_cast<float>(kind.at(static_cast<size_t>(a)).duration));
    // A newer display (or a hide) has taken the board since: leave it alone.
    if (token == displayToken && messageDisplayed) beginHide();
    co_await nextFrame();
}

Co MessageSystem::showMenu() {
    int cls = InputController::aspectRatio;
    placeBoard(static_cast<float>(messageBoardY.at(static_cast<size_t>(cls))));
    co_await nextFrame();
}

// Clearing the flag lets update take the next id, and raising the token stops a display still
// waiting from hiding the board again.
Co MessageSystem::HideMenu() {
    placeBoard(kHiddenY);
    if (Text* t = messageText.get()) t->setText("");
    messageDisplayed = false;
    ++displayToken;
    co_await nextFrame();
}

// counter and arrowFlag are not reset here, so they carry over from one help message to the next:
// the half-swing limit is shared, and a new swing continues in the direction the flag holds.
Co MessageSystem::helpArrowMove(directions d) {
    int axis = d == directions::horizontal ? 0 : 1;
    auto coord = [&]() { Vec3 p = (*helpArrow).transform().localPosition(); return axis == 0 ? p.x : p.y; };
    auto add = [&](float v) {
        Transform& t = (*helpArrow).transform();
        Vec3 p = t.localPosition();
        (axis == 0 ? p.x : p.y) += v;
        t.setLocalPosition(p);
    };
    while (counter <= kArrowHalfSwings) {
        if (arrowFlag) {
            while (coord() < kArrowReach) {
                // Scaled by frame time, so the speed doesn't depend on the frame rate. At the
                // default 0.25 and 60 frames a second the arrow moves 0.25 a frame, or 15 a
                // second, and goes from -20 to 20 in about 2.7 seconds.
                add(incrementValue * world().time().deltaTime * 60);
                co_await nextFrame();
            }
            // The last step may overshoot the reach slightly; turning round from there corrects
            // it.
            arrowFlag = false;
            ++counter;
        } else {
            while (coord() > -kArrowReach) {
                add(incrementValue * world().time().deltaTime * -60);
                co_await nextFrame();
            }
            arrowFlag = true;
            ++counter;
        }
    }
    (*HelpMenu).setActive(false);
    // Frees the board, so update can go on to the next waiting id.
    beginHide();
    co_await nextFrame();
}

VK_REGISTER_COMPONENT(MessageSystem)

}  // namespace vk
