#pragma once
// The data loader: scenes and templates in our JSON format, read through the
// component registry. Input is untrusted (files from assets/ today, content
// bundles from the network later): every problem is a LoadError naming the
// source and the JSON path, and a failed load builds nothing.
//
//   {"format": "velkira-scene", "version": 1, "objects": [
//     {"id": "s1", "name": "Signal 1", "tag": "Untagged", "active": true,
//      "position": [0, 0, 5], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//      "components": [{"type": "Signal", "id": "s1sig", "enabled": true,
//                      "fields": {"isLog": false, "heads": [{"ref": "h1"}]}}],
//      "children": [...]}]}
//
// A template file is the same with "format": "velkira-template" and exactly
// one root object. Rotations are Euler degrees [pitch, yaw, roll].

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/registry.h"

namespace vk {

class GameObject;
class World;

class Loader {
public:
    static constexpr size_t kMaxBytes = 64u * 1024u * 1024u;  // larger inputs are refused
    static constexpr int kMaxObjectDepth = 64;                // nesting levels of objects

    // Reads a scene document into root objects that are not yet live (hand
    // them to World::adopt or a scene). Throws LoadError.
    static std::vector<std::unique_ptr<GameObject>> readScene(World& world, std::string_view text,
                                                              const std::string& source);
    // Reads a template document into its one root object (not live). Throws LoadError.
    static std::unique_ptr<GameObject> readTemplate(World& world, std::string_view text, const std::string& source);
    // Reads a whole file, refusing files over kMaxBytes. Throws LoadError.
    static std::string readFile(const std::filesystem::path& file, const std::string& source);

private:
    class Reader;
};

}  // namespace vk
