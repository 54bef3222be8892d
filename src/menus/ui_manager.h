#pragma once
// The menu scene's screen switcher. Only the class-wide advert object that
// the game scene reaches is here so far; the screens come with the menus.

#include "platform/core/handle.h"

namespace vk {

class AdScript;

class UIManager {
public:
    // The process-wide advert object; none unless adverts are on.
    inline static Ref<AdScript> adObject;
};

}  // namespace vk
