#pragma once
// Content bundles: a zip archive (read with libzip, never extracted to disk)
// holding "manifest.json", JSON templates and the pictures and sounds they
// use. The manifest names the bundle's identity, its asset names (templates,
// the entry's own template first) and every other file with its size and
// SHA-256:
//
//   {"format": "velkira-bundle", "version": 1, "identity": "ChennaiEMU",
//    "assets": ["ChennaiEMU"],
//    "files": [{"name": "templates/ChennaiEMU.json", "size": 1234, "sha256": "..."},
//              {"name": "sounds/chennai/horn.wav", "size": 5678, "sha256": "..."}]}
//
// Asset "X" is the template file "templates/X.json", whose root object is
// named "X". A bundle is untrusted input: the reader refuses more entries,
// bytes or compression ratio than the limits allow, stops decompressing at
// the declared size, refuses unsafe, duplicate, link, directory, encrypted or
// unlisted names and any file whose size or hash differs from the manifest;
// templates are read by the data loader when first asked for.
//
// Only one bundle of an identity is loaded at a time (the world's
// BundleRegistry keeps them); opening a second one gives no bundle.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

namespace vk {

class GameObject;
class World;

struct BundleLimits {
    size_t maxEntries = 4096;
    uint64_t maxFileBytes = 64ull * 1024 * 1024;    // one file, uncompressed
    uint64_t maxTotalBytes = 1024ull * 1024 * 1024;  // all files, uncompressed
    uint64_t maxManifestBytes = 1024 * 1024;
    double maxRatio = 200;  // uncompressed / compressed bytes of one entry
};

class BundleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lower-case hex SHA-256 of bytes.
std::string sha256Hex(std::span<const uint8_t> bytes);
std::string sha256Hex(std::string_view bytes);

class Bundle;

// The loaded bundles of a world, by identity, and the files of released
// bundles that copies of their templates may still use.
class BundleRegistry {
public:
    static BundleRegistry& of(World& world);  // made and installed on first use
    bool isLoaded(std::string_view identity) const { return loaded_.count(std::string(identity)) > 0; }
    size_t loadedCount() const { return loaded_.size(); }
    // The bytes of a bundle's file by its name (a picture or a sound), from a
    // loaded or a released bundle; null when no bundle had it.
    std::shared_ptr<const std::vector<uint8_t>> file(std::string_view name) const;

private:
    friend class Bundle;
    std::set<std::string> loaded_;
    std::vector<std::unique_ptr<GameObject>> kept_;  // templates of released bundles that stay
    std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>, std::less<>> files_;
};

class Bundle {
public:
    // Reads and checks a bundle from memory or from a file. Throws
    // BundleError naming the fault; throws BundleAlreadyLoaded when a bundle
    // of its identity is loaded in `world`.
    static std::shared_ptr<Bundle> open(World& world, std::span<const uint8_t> bytes, const std::string& source,
                                        const BundleLimits& limits = {});
    static std::shared_ptr<Bundle> openFile(World& world, const std::filesystem::path& file,
                                            const BundleLimits& limits = {});
    // As open, but nothing on any fault (the cause is logged).
    static std::shared_ptr<Bundle> tryOpen(World& world, std::span<const uint8_t> bytes, const std::string& source,
                                           const BundleLimits& limits = {});
    static std::shared_ptr<Bundle> tryOpenFile(World& world, const std::filesystem::path& file,
                                               const BundleLimits& limits = {});

    ~Bundle();
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    const std::string& identity() const { return identity_; }
    const std::string& source() const { return source_; }
    // The asset names in manifest order (the entry's template first).
    const std::vector<std::string>& assetNames() const { return assets_; }
    bool loaded() const { return loaded_; }

    // The template named `name` (not live: instantiate it), read on first
    // request; the same object afterwards. Null, with the cause logged, when
    // the bundle has no such asset, is released, or the template is bad.
    GameObject* loadAsset(std::string_view name);
    // A file's bytes by name (pictures, sounds, templates' text), read from
    // the archive on first request; null when absent or unreadable.
    std::shared_ptr<const std::vector<uint8_t>> file(std::string_view name);
    // The names of the bundle's files other than the manifest, sorted.
    std::vector<std::string> fileNames() const;

    // Releases the bundle: its identity may be loaded again. With
    // unloadAllLoadedObjects the templates read from it are destroyed (handles
    // to them read none); without, they stay as long as the world does.
    // Copies already made keep working either way, and its pictures and
    // sounds stay available to them.
    void unload(bool unloadAllLoadedObjects);

    // Another bundle of this identity is loaded.
    class AlreadyLoaded : public BundleError {
    public:
        using BundleError::BundleError;
    };

    // Pictures and sounds up to this many bytes in all are read when the
    // bundle opens, so copies keep them after a release; beyond it they are
    // read when asked for.
    static constexpr uint64_t kEagerFileBytes = 64ull * 1024 * 1024;

private:
    struct Archive;
    struct Entry {
        uint64_t index = 0;
        uint64_t size = 0;
        std::string sha256;
    };
    Bundle(World& world);
    static std::shared_ptr<Bundle> read(World& world, std::unique_ptr<Archive> archive, const std::string& source,
                                        const BundleLimits& limits);
    std::vector<uint8_t> readEntry(const std::string& name, const Entry& e) const;
    World& world_;
    std::unique_ptr<Archive> archive_;
    std::string identity_;
    std::string source_;
    std::vector<std::string> assets_;
    std::map<std::string, Entry, std::less<>> entries_;  // listed files
    std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>, std::less<>> files_;  // read so far
    std::map<std::string, std::unique_ptr<GameObject>, std::less<>> templates_;
    bool loaded_ = false;
};

// What goes into a bundle; written reproducibly (fixed times, sorted names,
// the manifest first).
struct BundleContents {
    std::string identity;
    // Templates by asset name, their JSON text; `assetOrder` lists the names,
    // the entry's own template first.
    std::vector<std::string> assetOrder;
    std::map<std::string, std::string> templates;
    // Other files by name (pictures, sounds), their bytes.
    std::map<std::string, std::vector<uint8_t>> files;
    // Deflate every file (else stored as they are; for large incompressible data).
    bool compress = true;
};
// The bundle's bytes. Throws BundleError on an unsafe or clashing name.
std::vector<uint8_t> writeBundle(const BundleContents& contents);

// Whether `name` may be a file name in a bundle: "/"-separated parts, none
// empty, "." or "..", no backslash, colon or control character, not absolute.
bool validBundleName(std::string_view name, std::string* why = nullptr);

}  // namespace vk
