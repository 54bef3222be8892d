/*
 * Checks how Input turns raw events into a state that stays fixed for a frame. Calls such as
 * beginTouch(), pressKey() and moveMouse() queue events, and beginFrame() folds them into what the
 * queries then report. Nothing queued shows before that call, so the tests queue first, begin a
 * frame and then look. Pressed and released hold for one frame, while held lasts from the press
 * until the release.
 */
#include <gtest/gtest.h>

#include "platform/media/input.h"

using namespace vk;

TEST(Input, TouchGoesThroughItsPhasesAndLeavesAfterEnding) {
    Input in;
    in.beginTouch(3, {100, 200});
    in.beginFrame(0.016f);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).fingerId, 3);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(0).deltaPosition, (Vec2{0, 0}));

    in.beginFrame(0.016f);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);

    in.moveTouch(3, {110, 190});
    in.moveTouch(3, {120, 180});
    in.beginFrame(0.016f);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    // Two moves in one gap become one: from (100, 200) to (120, 180) the delta is (20, -20), and
    // the middle point is never reported.
    EXPECT_EQ(in.touch(0).position, (Vec2{120, 180}));
    EXPECT_EQ(in.touch(0).deltaPosition, (Vec2{20, -20}));  // merged over the frame

    in.moveTouch(3, {120, 180});  // no actual movement
    in.beginFrame(0.016f);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);

    in.endTouch(3);
    in.beginFrame(0.016f);
    ASSERT_EQ(in.touchCount(), 1);  // the ending touch is still counted this frame
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.touch(0).position, (Vec2{120, 180}));

    in.beginFrame(0.016f);
    EXPECT_EQ(in.touchCount(), 0);
    // The ended touch has left the list, so index 0 is now out of range.
    EXPECT_THROW(in.touch(0), std::out_of_range);
}

TEST(Input, QuickTapIsSeenPressedThenReleasedInConsecutiveFrames) {
    Input in;
    in.beginTouch(0, {10, 10});
    in.endTouch(0, Vec2{12, 10});
    in.pressKey(Key::Escape);
    in.releaseKey(Key::Escape);
    // Press and release arrived in the same gap. The release is held back a frame, or code that
    // looks once per frame would miss the press.
    in.beginFrame(0.016f);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(in.pointerPressed());
    EXPECT_FALSE(in.pointerReleased());
    EXPECT_TRUE(in.backPressed());
    EXPECT_TRUE(in.keyHeld(Key::Escape));
    EXPECT_FALSE(in.backReleased());

    in.beginFrame(0.016f);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    // The lifting position appears together with the end, not in the frame before.
    EXPECT_EQ(in.touch(0).position, (Vec2{12, 10}));
    EXPECT_FALSE(in.pointerPressed());
    EXPECT_TRUE(in.pointerReleased());
    // The frame of the release already counts as not held.
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_FALSE(in.backPressed());
    EXPECT_TRUE(in.backReleased());
    EXPECT_FALSE(in.keyHeld(Key::Escape));
}

TEST(Input, PrimaryTouchDrivesThePointerAndOthersDoNot) {
    Input in;
    in.beginTouch(0, {50, 60});
    in.beginFrame(0.016f);
    EXPECT_TRUE(in.pointerPressed());
    EXPECT_TRUE(in.pointerFromTouch());
    EXPECT_EQ(in.pointerPosition(), (Vec2{50, 60}));

    in.beginTouch(1, {500, 600});  // a second finger leaves the pointer alone
    in.moveTouch(0, {55, 70});
    in.beginFrame(0.016f);
    EXPECT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.pointerPosition(), (Vec2{55, 70}));
    // An axis is a tenth of the movement in pixels: 5 across gives 0.5 and 10 up gives 1.0.
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 0.5f);
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), 1.0f);

    // Lifting the first finger releases the pointer although the second is still down, and the
    // second does not take over.
    in.endTouch(0);
    in.beginFrame(0.016f);
    EXPECT_TRUE(in.pointerReleased());
    in.endTouch(1);
    in.beginFrame(0.016f);
    EXPECT_FALSE(in.pointerReleased());  // the second finger never drove it
    EXPECT_FALSE(in.pointerHeld());
}

TEST(Input, MouseButtonsWheelAndAxes) {
    Input in;
    in.moveMouse({10, 10});
    // This frame settles the starting point, so the next move measures (20, -10) from it.
    in.beginFrame(0.016f);
    in.moveMouse({30, 0});
    in.pressMouseButton(1);
    in.scrollWheel(2);
    in.beginFrame(0.016f);
    EXPECT_TRUE(in.mouseButtonPressed(1));
    EXPECT_TRUE(in.mouseButtonHeld(1));
    // Button 1 does not drive the pointer.
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), -1.0f);
    EXPECT_FLOAT_EQ(in.axis("Mouse ScrollWheel"), 0.2f);
    EXPECT_EQ(in.touchCount(), 0);  // a real mouse makes no touches by default
    in.beginFrame(0.016f);
    EXPECT_FALSE(in.mouseButtonPressed(1));
    EXPECT_TRUE(in.mouseButtonHeld(1));
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(in.axis("Mouse ScrollWheel"), 0.0f);
    EXPECT_THROW(in.axis("Horizontal"), std::invalid_argument);
    // Asking about an unknown button is harmless and gives false, but pressing one throws.
    EXPECT_FALSE(in.mouseButtonHeld(7));
    EXPECT_THROW(in.pressMouseButton(7), std::invalid_argument);
}

TEST(Input, TouchesFromMouseMakeAMouseTouch) {
    Input in(InputOptions{.mouseFromTouches = false, .touchesFromMouse = true});
    in.moveMouse({100, 100});
    in.pressMouseButton(0);
    in.beginFrame(0.016f);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).fingerId, kMouseTouchId);
    EXPECT_TRUE(in.touch(0).fromMouse);
    // The touch is made from the mouse, so the pointer still counts as the mouse's own.
    EXPECT_FALSE(in.pointerFromTouch());
    in.moveMouse({120, 100});
    in.beginFrame(0.016f);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.touch(0).deltaPosition, (Vec2{20, 0}));
    in.releaseMouseButton(0);
    in.beginFrame(0.016f);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(in.pointerReleased());
}

TEST(Input, ReleaseAllEndsEverythingHeld) {
    Input in;
    in.beginTouch(0, {1, 1});
    in.pressKey(Key::P);
    in.pressMouseButton(2);
    in.beginFrame(0.016f);
    in.releaseAll();
    in.beginFrame(0.016f);
    // The touch is cancelled rather than ended, so code can tell it from a finger that was lifted.
    // Keys, buttons and the pointer report a normal release.
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(in.keyReleased(Key::P));
    EXPECT_TRUE(in.mouseButtonReleased(2));
    EXPECT_TRUE(in.pointerReleased());
    EXPECT_FALSE(in.anyKeyHeld());
}

TEST(Input, KeyNamesRoundTripAndAreCaseInsensitive) {
    // Walks every value from 1 up to Count, so a new key without a name fails here.
    for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
        Key k = static_cast<Key>(i), back = Key::None;
        ASSERT_FALSE(keyName(k).empty()) << i;
        ASSERT_TRUE(keyFromName(keyName(k), back));
        EXPECT_EQ(back, k);
    }
    Key k;
    EXPECT_TRUE(keyFromName("escape", k));
    EXPECT_EQ(k, Key::Escape);
    EXPECT_TRUE(keyFromName("p", k));
    EXPECT_EQ(k, Key::P);
    // Case is ignored, but abbreviations are not accepted.
    EXPECT_FALSE(keyFromName("Esc", k));
}
