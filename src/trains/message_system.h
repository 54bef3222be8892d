#pragma once
// The message board of a driving run, on the head-up display's "MessageMenu".
//
// One banner shows one message at a time, for the whole number of seconds
// its table entry fixes, with the colour and category symbol of the entry
// and, for a message with a polarity, its interface cue. Every message is
// raised through messageQueue with the index of an entry of the 64-entry
// table that init builds; the end-of-run codes are entries too.
//
// Priorities: a medium message drops the waiting low ones and takes a low one
// off the board; a high one empties the queue and takes whatever is shown
// off the board. With hints off only the arrival and end-of-run messages are
// shown (the others still play their cue). Each display carries a token, so
// the sequence of a message that was taken off the board early never hides
// the newer message that replaced it.
//
// The queue, the busy flag and the help-arrow state are class-wide: they
// outlive the scene, and init resets the queue and the board for each run.

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace vk {

class Text;
class UiImage;

class MessageSystem : public Component {
    VK_COMPONENT(MessageSystem)
public:
    static void describe(Fields<MessageSystem>& f);

    enum class categories { tutorial = 0, speed, signal, station, trackChange, route, win, lose, experience };
    enum class polarities { positive = 0, negative, neutral };
    enum class color { yellow = 0, red, green, blue, maroon, grey, greener, orange, white, lightBlue, yellow2 };
    enum class priorities { low = 0, medium, high };
    enum class angles { up = 0, down, left, right };
    enum class directions { horizontal = 0, vertical };

    static constexpr int kMessages = 64;
    static constexpr int kColours = 11;
    static constexpr int kBoardHeights = 8;
    static constexpr int kArrowPositions = 10;
    // Local y of the board while it is out of view.
    static constexpr float kHiddenY = 1000;
    static constexpr float kBoardX = 4;

    struct Message {
        std::string phrase;
        int32_t duration = 3;  // seconds on the board
        int32_t position = 0;  // help-arrow panel position (tutorial entries)
        categories category = categories::station;
        polarities polarity = polarities::neutral;
        MessageSystem::color color = MessageSystem::color::blue;
        angles angle = angles::up;
        directions direction = directions::horizontal;
        priorities priority = priorities::low;

        Message() = default;
        Message(std::string p, int32_t d, categories c, polarities pol, MessageSystem::color col, priorities pri)
            : phrase(std::move(p)), duration(d), category(c), polarity(pol), color(col), priority(pri) {}
        Message(std::string p, int32_t d, categories c, polarities pol, MessageSystem::color col, angles a,
                int32_t pos, directions dir)
            : phrase(std::move(p)), duration(d), position(pos), category(c), polarity(pol), color(col), angle(a),
              direction(dir) {}
    };

    int32_t hints = 1;      // "gameplay1": 0 shows only the kept messages
    int32_t tutorial = 0;   // "gameplay2"
    std::array<int32_t, kBoardHeights> messageBoardY{};  // board height per screen-aspect class
    float incrementValue = 0.25f;  // help-arrow speed factor
    int32_t counter = 0;           // help-arrow half-swings since the component was made
    std::array<Message, kMessages> kind{};
    Ref<UiImage> messageSymbol;               // authored: the category symbol
    Ref<UiImage> messageBG;                   // authored: the board, tinted per message
    std::vector<AssetPath> categorySymbols;   // authored: one picture per category
    std::array<Color, kColours> colors{};
    bool is_firsttimeDisplay = false;         // the camera rig's career announcement is due
    int32_t currentIndex = 0;                 // id last handed to showMessage

    inline static std::deque<int32_t> queue;       // ids waiting for the board, oldest first
    inline static Ref<Text> messageText;           // "message_Text"
    inline static bool messageDisplayed = false;   // busy: a display or help sequence runs
    inline static bool helpRequired = false;
    inline static bool arrowFlag = true;
    inline static std::array<Vec3, kArrowPositions> arrowPositions{};
    inline static std::array<Vec3, 4> arrowAngles{};
    inline static Ref<GameObject> arrowParent;
    inline static Ref<GameObject> helpArrow;
    inline static Ref<GameObject> HelpMenu;
    inline static Ref<GameObject> skipHelp;
    // Counts displays begun; a display sequence hides the board only while
    // its own display is the newest.
    inline static uint64_t displayToken = 0;

    // The ids shown while hints are off: the arrival and the end-of-run messages.
    static bool keptWithoutHints(int32_t id);

    // Builds the table and frees the board and the queue; once per run.
    void init();
    // Raises message q (0 to 63) under the priority rules.
    void messageQueue(int32_t q);
    // Puts entry index on the board (the per-frame step's call).
    void showMessage(int32_t index);

    // The board is in view.
    bool boardShown() const;

protected:
    void update() override;

private:
    void setTable();
    void beginHide();
    Co hudMessage(int32_t a, uint64_t token);
    Co showMenu();
    Co HideMenu();
    Co helpArrowMove(directions dir);
    void placeBoard(float y);
};

}  // namespace vk
