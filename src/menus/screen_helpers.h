#pragma once
// Small helpers the menu screens share: colours given in bytes, the title
// art and its button, named children's texts, and showing a component's
// object that may be missing.

#include "platform/core/object.h"
#include "platform/media/ui.h"

namespace vk {

constexpr Color colorBytes(int r, int g, int b, int a = 255) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            static_cast<float>(a) / 255.0f};
}

// The main menu's title art (MainMenu::gameTitles) and its button
// "GameButton", or null.
GameObject* titleArt();
GameObject* titleButton();

// The Text of the named child, or null.
Text* childText(GameObject& o, const char* name);

// Shows or hides the component's object; nothing when it is missing.
inline void showOf(Component* c, bool shown) {
    if (c) c->gameObject().setActive(shown);
}

}  // namespace vk
