#pragma once
// Layout helpers for menu cards on the scene object "CommonMenu" (reached as
// MenuPLM::commonItemsInMenu): placing one of a pair of buttons, a
// three-card carousel that slides one place with a scale animation, and
// giving the carousel's cards their pictures from a list whose position a
// preference key of the caller keeps.
//
// The cards are widgets under one parent at anchored x -150 (previous item),
// 0 (current) and 150 (next), each with a child "Image"; the centre card has
// full scale, the side cards 0.7.

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "platform/media/image.h"

namespace vk {

class CommonInMenu : public Component {
    VK_COMPONENT(CommonInMenu)
public:
    static void describe(Fields<CommonInMenu>&) {}

    static constexpr float kCardStep = 150;     // anchored x between neighbouring cards
    static constexpr float kSideScale = 0.7f;   // the side cards' scale
    static constexpr float kAnimationStep = 0.1f;  // progress a frame: ten frames a slide

    // True while no carousel animation runs.
    bool is_swipe = false;

    // Called once per menu scene by the menu start-up.
    void init() { is_swipe = true; }

    // Places button `i` of a row of `buttonCount`: two buttons stand side by
    // side 10 units apart; otherwise the first two are halved to the small
    // scale at half a width left or right; any other stays at the centre.
    void ButtonPlacement(int i, GameObject& train_route, int buttonCount, const std::vector<Sprite>& info);

    // The carousel slide (start it on this component): one place to the left
    // with `forward_swipe`, to the right without, then steps the list
    // position under `playerPerfsString` and gives the cards their pictures.
    // A request while another slide runs ends after one frame and changes
    // nothing. The two position lists are not used (the slide makes its own).
    Co Shufflecards(std::vector<Ref<GameObject>> cards, bool forward_swipe, std::vector<Vec2> initalposition,
                    std::vector<Vec2> endposition, std::vector<Sprite> info, std::string playerPerfsString);

    // With `isplaced`, steps the stored list position one place (cyclically);
    // then gives each card its picture by its place: centre the current
    // picture, left the previous one, right the next one. A list without
    // pictures changes nothing; a stored position outside the list is taken
    // as the nearest end.
    void ImageValues(const std::string& playerperfs, const std::vector<Ref<GameObject>>& cards,
                     const std::vector<Sprite>& info, bool isplaced, bool forwardSwipe);
};

}  // namespace vk
