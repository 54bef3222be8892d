// Content bundles as the bundle service reads them (downloads and the local
// store): the zip, its manifest, every file's size and hash, and each
// template through the data loader. A BundleError (the bundle refused) is a
// correct answer; anything else escaping, a crash or a sanitizer report is a
// fault. Inputs that pass are released again, so one identity never blocks
// the next input.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/system/bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vk::World* world = [] {
        vk::log::setLevel(vk::LogLevel::Off);
        return new vk::World();
    }();
    vk::BundleLimits limits;
    limits.maxTotalBytes = 8u << 20;  // keeps a zip bomb from taking the fuzzer's memory
    limits.maxFileBytes = 4u << 20;
    std::shared_ptr<vk::Bundle> b;
    try {
        b = vk::Bundle::open(*world, std::span<const uint8_t>(data, size), "fuzz.assetBundles", limits);
    } catch (const vk::BundleError&) {
        return 0;
    }
    struct Release {
        vk::Bundle& b;
        ~Release() { b.unload(true); }
    } release{*b};
    for (auto& name : b->assetNames()) b->loadAsset(name);
    for (auto& name : b->fileNames()) b->file(name);
    return 0;
}
