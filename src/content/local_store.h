#pragma once
// The local store of downloaded bundles: one file per stored entry, at the
// data folder followed by "assets/", the entry's local_link, its asset_name
// and ".assetBundles", joined with nothing between them. Every part of that
// text is checked as a path part (no "..", no empty part, no backslash or
// control character), so catalogue data can never reach outside "assets/".
// A file is only ever put in place whole (written beside it, then renamed),
// so an entry counts as stored exactly when its file exists.

#include <memory>
#include <optional>
#include <string>

#include "platform/system/files.h"

namespace vk {

class AssetBundleClass;
class World;

inline constexpr const char* kStoreFolder = "assets";
inline constexpr const char* kBundleSuffix = ".assetBundles";

// The stored file's path, or nothing (with the reason in `why`) when the
// descriptor's local_link or asset_name cannot form a path below "assets/".
// The asset name is a file name: it may not hold "/".
std::optional<SafePath> storedBundlePath(const AssetBundleClass& abc, std::string* why = nullptr);

// The world's data files: the installed DataFiles service, else one over the
// world's data folder (made on first use and installed).
DataFiles& dataFiles(World& world);

}  // namespace vk
