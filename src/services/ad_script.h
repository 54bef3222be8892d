#pragma once
// The advert object (UIManager::adObject). So far only the set-up sequence
// the input controller begins; the banner and interstitial requests come
// with the online services.

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace vk {

class AdScript : public Component {
    VK_COMPONENT(AdScript)
public:
    static void describe(Fields<AdScript>&) {}
    inline static bool adscriptCreateBanner = true;
    // Set until the first menu start of the process has made the advert object.
    inline static bool adscriptInit = true;

    // The banner and the interstitial. Until the advertising service exists
    // they only keep count, which tells a run's hand-over what was asked.
    void bannerShow() { ++bannerShown; bannerVisible = true; }
    void bannerHide() { bannerVisible = false; }
    void RequestInterstitial() { ++interstitialsRequested; }
    void ShowInterstitial() { ++interstitialsShown; }
    int bannerShown = 0, interstitialsRequested = 0, interstitialsShown = 0;
    bool bannerVisible = false;

    // The banner set-up, begun on the caller's component: two frames long.
    static Co Init() {
        co_await nextFrame();
        co_await nextFrame();
    }
};

}  // namespace vk
