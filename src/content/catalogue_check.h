#pragma once
// Judges a loaded catalogue against what the system relies on: the root's
// six children in AssetBundleType order, each info's entries of its kind and
// listed in child order, asset ids unique over entries, infos and root,
// paths that stay inside their folders, a downloadable entry's local_link
// ending with "/", its recorded bundle size and hash, junction nodes whose
// neighbour and label lists run parallel, the career pack at element 1 and
// engine ids of route + 1. Every problem is one line naming the object.

#include <string>
#include <vector>

namespace vk {

class AllAssetManager;
class AssetBundleClass;

std::vector<std::string> checkCatalogue(const AllAssetManager& catalogue, const AssetBundleClass* ownDescriptor);

}  // namespace vk
