// The menu card helpers: paired button placement, the three-card carousel
// slide and its pictures.

#include "menus/common_in_menu.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/media/ui.h"
#include "platform/system/prefs.h"

namespace vk {

namespace {

// Positions are compared with a tolerance of half a unit, as they come out of float arithmetic.
bool near(float a, float b) { return std::fabs(a - b) < 0.5f; }

Vec2 lerp(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

}  // namespace

void CommonInMenu::ButtonPlacement(int i, GameObject& train_route, int buttonCount, const std::vector<Sprite>&) {
    auto* rt = train_route.getComponent<RectTransform>();
    if (!rt) return;
    float w = rt->rect().width;
    rt->setAnchoredPosition({0, 0});
    // Odd buttons go right, even ones left. For a pair 200 wide, button 0 lands at -100 and button
    // 1 at 100 + 10 = 110, which leaves the 10 unit gap between their edges.
    float d = (i % 2 != 0) ? w / 2 : -w / 2;
    if (buttonCount == 2) {
        rt->setAnchoredPosition({d + 10.0f * static_cast<float>(i), 0});
    } else if (i <= 1 && buttonCount >= 2) {
        train_route.transform().setLocalScale({kSideScale, kSideScale, kSideScale});
        rt->setAnchoredPosition({d, 0});
    }
}

// The lists and the key are taken by value because the coroutine goes on over several frames, when
// the caller's own may be gone.
Co CommonInMenu::Shufflecards(std::vector<Ref<GameObject>> cards, bool forward_swipe, std::vector<Vec2>,
                              std::vector<Vec2>, std::vector<Sprite> info, std::string playerPerfsString) {
    if (!is_swipe) {
        co_await nextFrame();
        co_return;
    }
    float t = 0;
    const float r = forward_swipe ? -kCardStep : kCardStep;
    // Taken before the first suspension, so a second request in the same frame already finds the
    // slide running.
    is_swipe = false;
    struct Move {
        Ref<RectTransform> rt;
        Vec2 from, to;
    };
    std::vector<Move> moves;
    for (auto& card : cards) {
        GameObject* g = card.get();
        auto* rt = g ? g->getComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        Vec2 from = rt->anchoredPosition();
        // Forward, r is -150: the card at 0 goes to -150, the one at 150 to 0, and the one at -150
        // wraps to 150 instead of leaving for -300.
        Vec2 to{from.x + r, from.y};
        // The card that would leave the row wraps round to the far side.
        if (near(from.x, r)) to.x = -r;
        moves.push_back({rt, from, to});
    }
    co_await nextFrame();
    const Vec3 full{1, 1, 1}, small{kSideScale, kSideScale, kSideScale};
    for (;;) {
        t += kAnimationStep;
        // The cap makes the last step land on the target itself; ImageValues and the next slide
        // tell the cards apart by these positions.
        float k = std::min(t, 1.0f);
        for (auto& m : moves) {
            // A card destroyed meanwhile (its screen cleared) is left out.
            RectTransform* rt = m.rt.get();
            if (!rt) continue;
            rt->setAnchoredPosition(lerp(m.from, m.to, k));
            Transform& tr = rt->transform();
            // The target tells the card's part: -r is the wrapping card, moved back in the drawing
            // order, r the centre card shrinking to the side, and 0 the new centre card growing.
            if (near(m.to.x, -r)) {
                tr.setSiblingIndex(4);
            } else if (near(m.to.x, r)) {
                tr.setLocalScale(full + (small - full) * k);
            } else {
                tr.setLocalScale(small + (full - small) * k);
                // Drawn over the wrapping card once it is nearly full size.
                if (tr.localScale().y > 0.85f) tr.setSiblingIndex(7);
            }
        }
        if (t >= 1) break;
        co_await nextFrame();
    }
    // Runs only after the cards have reached their places, because the pictures are chosen by
    // position.
    ImageValues(playerPerfsString, cards, info, true, forward_swipe);
    is_swipe = true;
    co_await nextFrame();
}

void CommonInMenu::ImageValues(const std::string& playerperfs, const std::vector<Ref<GameObject>>& cards,
                               const std::vector<Sprite>& info, bool isplaced, bool forwardSwipe) {
    const int n = static_cast<int>(info.size());
    if (n == 0) return;
    Preferences* prefs = world().service<Preferences>();
    int c = prefs ? prefs->getInt(playerperfs) : 0;
    // Without a preferences service the position starts at 0. The clamp also keeps the picture
    // index valid when the list has become shorter than the stored position.
    c = std::clamp(c, 0, n - 1);
    if (isplaced) {
        if (forwardSwipe)
            c = c >= n - 1 ? 0 : c + 1;
        else
            c = c <= 0 ? n - 1 : c - 1;
        if (prefs) prefs->setInt(playerperfs, c);
    }
    for (auto& card : cards) {
        GameObject* g = card.get();
        auto* rt = g ? g->getComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        float x = rt->anchoredPosition().x;
        // With five pictures and c = 0, the left card gets 4, the centre 0 and the right 1. A card
        // at neither 0 nor -150 is treated as the right one.
        int picture = near(x, 0) ? c : near(x, -kCardStep) ? (c == 0 ? n - 1 : c - 1) : (c >= n - 1 ? 0 : c + 1);
        GameObject* imageObject = g->findChild("Image");
        auto* image = imageObject ? imageObject->getComponent<UiImage>() : nullptr;
        if (image) image->setSprite(info[static_cast<size_t>(picture)]);
    }
}

VK_REGISTER_COMPONENT(CommonInMenu)

}  // namespace vk
