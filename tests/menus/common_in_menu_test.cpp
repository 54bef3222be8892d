// The menu card helpers: the paired button placement, the carousel slide
// (ten frames, wrapping card, one slide at a time) and the pictures it gives
// the cards, with an empty list and a stored position outside it.

#include <gtest/gtest.h>

#include "menus/common_in_menu.h"
#include "platform/core/world.h"
#include "platform/media/ui.h"
#include "platform/system/prefs.h"

namespace vk {
namespace {

// Builds a world with three cards in a row and five pictures whose widths encode their index, then
// drives CommonInMenu against it. SetUp runs before each test, so each one starts with an empty
// in-memory preference store and the cards at x -150, 0 and 150. Slides go through startSequence
// and advance with runFrames; the tests then read back positions, scales, the stored "pos" and the
// picture at each place. A slide moves the cards round while the vector keeps its order, so
// pictureAt finds a card by position, not by index.
class Cards : public ::testing::Test {
protected:
    void SetUp() override {
        world.setService<Preferences>(std::make_shared<MemoryPreferences>());
        installUi(world);
        auto& canvas = world.create("Canvas").addComponent<Canvas>();
        row = &world.create("Row", &canvas.transform());
        row->addComponent<RectTransform>();
        for (int i = 0; i < 3; ++i) {
            GameObject& card = world.create("Card" + std::to_string(i), &row->transform());
            auto& rt = card.addComponent<RectTransform>();
            rt.sizeDelta = {120, 160};
            rt.setAnchoredPosition({-150.0f + 150.0f * static_cast<float>(i), 0});
            // The centre card starts at full size and the side cards at 0.7; a forward slide must
            // hand these scales over, leaving card 1 at 0.7 and card 2 at 1.0.
            float s = i == 1 ? 1.0f : 0.7f;
            card.transform().setLocalScale({s, s, s});
            // pictureAt finds this child by the name "Image", so the name must stay the same in
            // both places.
            world.create("Image", &card.transform()).addComponent<RectTransform>().gameObject().addComponent<UiImage>();
            cards.push_back(&card);
        }
        for (int i = 0; i < 5; ++i) {
            // Picture i is i + 1 pixels wide, so a width read back from a card identifies it:
            // width 5 is picture 4. Starting at 1 keeps picture 0 from having an empty image.
            auto img = std::make_shared<Image>(1 + i, 1);
            pictures.push_back(Sprite::create(img, Rect{0, 0, static_cast<float>(1 + i), 1}));
        }
        helper = &world.create("CommonMenu").addComponent<CommonInMenu>();
        helper->init();
    }
    Preferences& prefs() { return *world.service<Preferences>(); }
    // Which picture (by its width - 1) the card at anchored x shows.
    int pictureAt(float x) {
        for (auto& c : cards) {
            auto* rt = c->getComponent<RectTransform>();
            // The places are 150 apart, so half a unit absorbs rounding without confusing two
            // cards at rest.
            if (std::abs(rt->anchoredPosition().x - x) < 0.5f)
                return static_cast<int>(c->findChild("Image")->getComponent<UiImage>()->sprite().rect().width) - 1;
        }
        // No card rests at x; -1 cannot be mistaken for picture 0.
        return -1;
    }

    World world;
    GameObject* row = nullptr;
    std::vector<Ref<GameObject>> cards;
    std::vector<Sprite> pictures;
    CommonInMenu* helper = nullptr;
};

TEST_F(Cards, AForwardSlideTakesTenFramesAndWrapsTheLeftCard) {
    // 4 is the last of the five pictures, so one step forward has to wrap to 0.
    prefs().setInt("pos", 4);
    helper->startSequence(helper->Shufflecards(cards, true, {}, {}, pictures, "pos"));
    // is_swipe is true when a new slide may start. It is already false here, before any frame has
    // run, and turns true again only with the tenth frame.
    EXPECT_FALSE(helper->is_swipe);
    world.runFrames(9);
    EXPECT_FALSE(helper->is_swipe);
    world.runFrames(1);
    EXPECT_TRUE(helper->is_swipe);
    // Left went round to the right, centre to the left at the small scale.
    EXPECT_NEAR(cards[0]->getComponent<RectTransform>()->anchoredPosition().x, 150, 1e-3);
    EXPECT_NEAR(cards[1]->getComponent<RectTransform>()->anchoredPosition().x, -150, 1e-3);
    EXPECT_NEAR(cards[2]->getComponent<RectTransform>()->anchoredPosition().x, 0, 1e-3);
    EXPECT_NEAR(cards[1]->transform().localScale().y, 0.7f, 1e-5);
    EXPECT_NEAR(cards[2]->transform().localScale().y, 1.0f, 1e-5);
    // The arriving card is drawn last.
    EXPECT_EQ(cards[2]->transform().siblingIndex(), 2);
    // n - 1 steps forward to 0: centre 0, left n - 1, right 1.
    EXPECT_EQ(prefs().getInt("pos"), 0);
    EXPECT_EQ(pictureAt(0), 0);
    EXPECT_EQ(pictureAt(-150), 4);
    EXPECT_EQ(pictureAt(150), 1);
}

TEST_F(Cards, ABackwardSlideFromTheFirstPictureStoresTheLast) {
    // "pos" has not been stored yet, so the step starts from 0 and going back wraps to 4.
    helper->startSequence(helper->Shufflecards(cards, false, {}, {}, pictures, "pos"));
    world.runFrames(12);
    EXPECT_EQ(prefs().getInt("pos"), 4);
    EXPECT_EQ(pictureAt(0), 4);
    EXPECT_EQ(pictureAt(-150), 3);
    EXPECT_EQ(pictureAt(150), 0);
    EXPECT_NEAR(cards[0]->getComponent<RectTransform>()->anchoredPosition().x, 0, 1e-3);
}

TEST_F(Cards, ASecondSlideInTheSameFrameChangesNothing) {
    helper->startSequence(helper->Shufflecards(cards, true, {}, {}, pictures, "pos"));
    auto second = helper->startSequence(helper->Shufflecards(cards, true, {}, {}, pictures, "pos"));
    // One frame is far short of the ten a slide takes, so a second sequence that has ended by now
    // made no slide of its own.
    world.runFrames(1);
    EXPECT_FALSE(second.running());
    world.runFrames(12);
    EXPECT_EQ(prefs().getInt("pos"), 1);  // one step, not two
}

TEST_F(Cards, NoPicturesOrAPositionOutsideTheList) {
    // With no pictures there is no valid position, so nothing may be stored, not even a 0.
    helper->ImageValues("pos", cards, {}, true, true);
    EXPECT_FALSE(prefs().hasKey("pos"));
    for (int stored : {-3, 9}) {
        prefs().setInt("pos", stored);
        helper->ImageValues("pos", cards, pictures, false, true);
        // Positions outside the list are clamped, not wrapped: -3 shows picture 0 (wrapping would
        // give 2) with 4 and 1 beside it, and 9 shows picture 4 with 3 and 0 beside it.
        int c = stored < 0 ? 0 : 4;
        EXPECT_EQ(pictureAt(0), c) << stored;
        EXPECT_EQ(pictureAt(-150), c == 0 ? 4 : 3) << stored;
        EXPECT_EQ(pictureAt(150), c == 4 ? 0 : 1) << stored;
    }
    prefs().setInt("pos", -3);
    // The clamp comes before the step: -3 becomes 0 and then 1, not -2.
    helper->ImageValues("pos", cards, pictures, true, true);
    EXPECT_EQ(prefs().getInt("pos"), 1);
}

TEST_F(Cards, PairedButtonPlacement) {
    auto button = [&](float width) -> GameObject& {
        GameObject& b = world.create("B", &row->transform());
        b.addComponent<RectTransform>().sizeDelta = {width, 50};
        return b;
    };
    GameObject& b0 = button(200);
    GameObject& b1 = button(200);
    helper->ButtonPlacement(0, b0, 2, {});
    helper->ButtonPlacement(1, b1, 2, {});
    // The pair is not symmetric about 0: the places are 210 apart, which leaves a gap of 10
    // between unscaled buttons 200 wide.
    EXPECT_EQ(b0.getComponent<RectTransform>()->anchoredPosition(), (Vec2{-100, 0}));
    EXPECT_EQ(b1.getComponent<RectTransform>()->anchoredPosition(), (Vec2{110, 0}));
    // Fresh buttons, so no position or scale from the two-button calls carries over.
    GameObject& c1 = button(200);
    GameObject& c2 = button(200);
    helper->ButtonPlacement(1, c1, 3, {});
    helper->ButtonPlacement(2, c2, 3, {});
    EXPECT_EQ(c1.getComponent<RectTransform>()->anchoredPosition(), (Vec2{100, 0}));
    EXPECT_NEAR(c1.transform().localScale().x, 0.7f, 1e-6);
    EXPECT_EQ(c2.getComponent<RectTransform>()->anchoredPosition(), (Vec2{0, 0}));
    EXPECT_NEAR(c2.transform().localScale().x, 1.0f, 1e-6);
}

}  // namespace
}  // namespace vk
