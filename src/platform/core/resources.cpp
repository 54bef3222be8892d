/*
 * Keeps one prototype per template path and builds it from JSON on first use. get() goes from the
 * cache to path checks, file reading and parsing, then stores the result; registration from memory
 * shares the parsing but skips the file. Paths being parsed are held in loading_, so a template
 * that leads back to itself ends in an error and not in endless recursion.
 */
#include "platform/core/resources.h"

#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace vk {

ResourceStore::ResourceStore(World& world) : world_(world) {}
// Defined here because destroying the prototypes needs the complete GameObject, which the header
// only forward-declares.
ResourceStore::~ResourceStore() = default;

// Returns true for a usable path. On failure the reason goes to why, if given; on success why is
// left untouched.
bool ResourceStore::validPath(std::string_view path, std::string* why) {
    auto no = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (path.empty()) return no("the path is empty");
    if (path.size() > 1024) return no("the path is too long");
    if (path.front() == '/') return no("the path is absolute");
    // Read as unsigned so that UTF-8 bytes from 0x80 up are not negative and do not count as
    // control characters.
    for (unsigned char ch : path) {
        if (ch < 0x20 || ch == 0x7f) return no("the path holds a control character");
        if (ch == '\\') return no("the path holds a backslash");
        if (ch == ':') return no("the path holds a colon");
    }
    size_t pos = 0;
    // Checks whole segments: "a/b" yields "a" and then "b", "a//b" and "a/" yield an empty one,
    // and a name like "a..b" passes.
    while (true) {
        size_t slash = path.find('/', pos);
        std::string_view part = path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        if (part.empty()) return no("the path has an empty segment");
        if (part == "." || part == "..") return no("the path leaves its folder");
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    return true;
}

// Joins without checking, so get() and exists() call validPath first. The extension is appended as
// text, so "door.v2" becomes "door.v2.json".
std::filesystem::path ResourceStore::fileFor(std::string_view path) const {
    return world_.assetsRoot() / "templates" / (std::string(path) + ".json");
}

const GameObject& ResourceStore::get(std::string_view path) {
    if (auto it = prototypes_.find(path); it != prototypes_.end()) return *it->second;
    std::string key(path);
    std::string source = "template \"" + key + "\"";
    std::string why;
    if (!validPath(path, &why)) throw LoadError(source, "", "unsafe template path: " + why);
    // Reached when parsing a template asks for one still being parsed: with A naming B and B
    // naming A, the second request for A stops here.
    if (loading_.count(key)) throw LoadError(source, "", "the template refers to itself");
    auto file = fileFor(path);
    std::string text = Loader::readFile(file, file.string());
    loading_.insert(key);
    std::unique_ptr<GameObject> proto;
    try {
        proto = Loader::readTemplate(world_, text, file.string());
    } catch (...) {
        // Without this, a later attempt after a failed load would be reported as a self-reference.
        loading_.erase(key);
        throw;
    }
    loading_.erase(key);
    // Map nodes do not move, so references returned earlier survive further loads until their own
    // entry is replaced or removed.
    auto& slot = prototypes_[key];
    slot = std::move(proto);
    return *slot;
}

const GameObject* ResourceStore::tryGet(std::string_view path) {
    try {
        return &get(path);
    } catch (const LoadError& e) {
        log::error(std::string("cannot load template \"") + std::string(path) + "\": " + e.what());
        return nullptr;
    }
}

bool ResourceStore::exists(std::string_view path) const {
    if (prototypes_.count(path)) return true;
    if (!validPath(path)) return false;
    // The error_code overload turns a file system error into false instead of an exception. True
    // does not promise that the file will parse.
    std::error_code ec;
    return std::filesystem::is_regular_file(fileFor(path), ec);
}

void ResourceStore::registerTemplate(const std::string& path, std::string_view json, const std::string& sourceName) {
    std::string source = sourceName.empty() ? "template \"" + path + "\"" : sourceName;
    std::string why;
    if (!validPath(path, &why)) throw LoadError(source, "", "unsafe template path: " + why);
    if (loading_.count(path)) throw LoadError(source, "", "the template refers to itself");
    loading_.insert(path);
    std::unique_ptr<GameObject> proto;
    try {
        proto = Loader::readTemplate(world_, json, source);
    } catch (...) {
        loading_.erase(path);
        throw;
    }
    loading_.erase(path);
    registerTemplate(path, std::move(proto));
}

void ResourceStore::registerTemplate(const std::string& path, std::unique_ptr<GameObject> prototype) {
    if (!prototype || prototype->live()) {
        log::error("template \"" + path + "\" not registered: only objects outside the world can be templates");
        return;
    }
    // A replaced template goes at once; handles into it (from copies' fields
    // or other templates) read none from then on.
    prototypes_[path] = std::move(prototype);
}

// Ends the life of references obtained from get() for this path. A later get() reads the file
// again if there is one; an unknown path is ignored.
void ResourceStore::unregisterTemplate(std::string_view path) {
    auto it = prototypes_.find(path);
    if (it == prototypes_.end()) return;
    prototypes_.erase(it);
}

}  // namespace vk
