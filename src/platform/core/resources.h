#pragma once
// The resource store: templates by path ("Engine and Compartments/EnginePoint"
// is assets/templates/Engine and Compartments/EnginePoint.json), each parsed
// once into a prototype kept outside every scene. A prototype is never live:
// it gets no hooks, is never found and never started; World::instantiate
// copies it. Templates can also be registered from memory (content bundles).

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

class GameObject;
class World;

class ResourceStore {
public:
    explicit ResourceStore(World& world);
    ~ResourceStore();
    ResourceStore(const ResourceStore&) = delete;
    ResourceStore& operator=(const ResourceStore&) = delete;

    // The prototype of a template, loaded on first use. Throws LoadError for
    // an unsafe path, a missing file or bad data.
    const GameObject& get(std::string_view path);
    // As get(), but logs the error and returns nullptr.
    const GameObject* tryGet(std::string_view path);
    // Registered, already loaded or present as a file.
    bool exists(std::string_view path) const;

    // Parses a template from memory and registers it under `path`, replacing
    // any earlier one (copies made from the earlier one are unaffected).
    // `sourceName` names the data in error messages. Throws LoadError.
    void registerTemplate(const std::string& path, std::string_view json, const std::string& sourceName = {});
    // Registers an already built (not live) tree as a template.
    void registerTemplate(const std::string& path, std::unique_ptr<GameObject> prototype);
    void unregisterTemplate(std::string_view path);

    // A template path is relative, without "..", "." or empty segments, and
    // free of control characters and backslashes.
    static bool validPath(std::string_view path, std::string* why = nullptr);
    std::filesystem::path fileFor(std::string_view path) const;

private:
    World& world_;
    std::map<std::string, std::unique_ptr<GameObject>, std::less<>> prototypes_;
    std::set<std::string, std::less<>> loading_;  // cycle guard for templates naming templates
};

}  // namespace vk
