/*
 * Reads, checks and writes zip bundles described by a JSON manifest. Opening from memory or from a
 * file ends in one shared read step, which checks the entry table, then the manifest, then the
 * listed files' hashes, and registers the identity with the world only once all of that has
 * passed. Templates are later parsed on request into prototypes the bundle owns. Releasing a
 * bundle closes its archive and either destroys the prototypes or hands them to the registry. The
 * writer builds its archive in memory and applies the same name rules as the reader.
 */
#include "platform/system/bundle.h"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace vk {

namespace {

constexpr const char* kManifest = "manifest.json";
constexpr const char* kFormat = "velkira-bundle";
// The reader accepts exactly this number and the writer stamps it, so raising it makes bundles
// written before unreadable.
constexpr int kVersion = 1;

// The reader, loadAsset and the writer all find a template through this mapping. The "templates/"
// prefix is also spelled out in Bundle::read, where it decides which files are kept in memory; the
// two must stay the same.
std::string templateFile(std::string_view asset) { return "templates/" + std::string(asset) + ".json"; }

std::string zipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    // The message belongs to the error object, so it is copied into a string before zip_error_fini
    // releases it.
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// Writes two digits per byte, high half first: 0xAB gives 10 and 11, "ab". A SHA-256 digest of 32
// bytes becomes 64 characters.
std::string lowerHex(const unsigned char* digest, unsigned int len) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

}  // namespace

std::string sha256Hex(std::span<const uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr) != 1)
        throw BundleError("SHA-256 failed");
    return lowerHex(digest, len);
}

std::string sha256Hex(std::string_view bytes) {
    return sha256Hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Refuses at the first broken rule and writes `why` only then, so a caller's string is left alone
// when the name is good. The length limit counts bytes, not characters.
bool validBundleName(std::string_view name, std::string* why) {
    auto no = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (name.empty()) return no("the name is empty");
    if (name.size() > 512) return no("the name is too long");
    if (name.front() == '/') return no("the name is absolute");
    // The loop variable is unsigned so that bytes from 0x80 up, as in UTF-8 names, compare as
    // large values. As a signed char they would be negative and fall under the control character
    // test.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return no("the name holds a control character");
        if (c == '\\') return no("the name holds a backslash");
        if (c == ':') return no("the name holds a colon");
    }
    size_t pos = 0;
    for (;;) {
        size_t slash = name.find('/', pos);
        std::string_view part = name.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        // A trailing slash is caught here as well: for "a/" the second round starts at position 2,
        // the end of the name, and the part is empty. "a//b" fails the same way between its
        // slashes.
        if (part.empty()) return no("the name has an empty part");
        if (part == "." || part == "..") return no("the name leaves its folder");
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    return true;
}

// ---- BundleRegistry

BundleRegistry& BundleRegistry::of(World& world) {
    if (auto* r = world.service<BundleRegistry>()) return *r;
    auto made = std::make_shared<BundleRegistry>();
    world.setService<BundleRegistry>(made);
    return *made;
}

std::shared_ptr<const std::vector<uint8_t>> BundleRegistry::file(std::string_view name) const {
    auto it = files_.find(name);
    return it == files_.end() ? nullptr : it->second;
}

// ---- reading

struct Bundle::Archive {
    zip_t* zip = nullptr;
    std::vector<uint8_t> bytes;  // the archive itself when read from memory
    // This body runs before the members are destroyed, so the zip handle is gone before the
    // `bytes` it may read from. The archive is only read, so it is discarded, not closed with a
    // write.
    ~Archive() {
        if (zip) zip_discard(zip);
    }
};

Bundle::Bundle(World& world) : world_(world) {}

namespace {

// Streams an entry through `sink` in chunks, never past `declared` bytes: a
// stream that yields more (a lying header) is refused when the extra byte
// comes, and one that yields fewer is refused at its end.
template <class Sink>
void streamEntry(zip_t* z, zip_uint64_t index, uint64_t declared, const std::string& what, Sink&& sink) {
    zip_file_t* f = zip_fopen_index(z, index, 0);
    if (!f) throw BundleError(what + " cannot be opened: " + zip_strerror(z));
    // The buffer has at least one byte even for an empty entry, so `want` below can be 0 only when
    // `got` has reached `declared`.
    std::vector<uint8_t> buf(std::min<uint64_t>(std::max<uint64_t>(declared, 1), 256 * 1024));
    uint64_t got = 0;
    zip_int64_t more = 0;
    for (;;) {
        uint64_t want = std::min<uint64_t>(buf.size(), declared - got);
        // All declared bytes are in, so one more byte is asked for to learn whether the stream
        // really ends. An entry of 300000 bytes is read as 262144, then 37856, then this probe,
        // whose result must be 0.
        if (want == 0) {
            uint8_t extra;
            more = zip_fread(f, &extra, 1);
            break;
        }
        zip_int64_t n = zip_fread(f, buf.data(), want);
        if (n < 0) {
            std::string why = zip_file_strerror(f);
            zip_fclose(f);
            throw BundleError(what + " cannot be read: " + why);
        }
        if (n == 0) break;
        sink(buf.data(), static_cast<size_t>(n));
        got += static_cast<uint64_t>(n);
    }
    // The handle is closed before the checks, so none of the throws below leaves it open. A short
    // stream is reported first, since `more` was then never probed.
    int closed = zip_fclose(f);
    if (got != declared) throw BundleError(what + " ends early");
    if (more != 0) throw BundleError(what + " holds more than its declared size");
    if (closed != 0) throw BundleError(what + " is damaged: " + zipErrorText(closed));
}

}  // namespace

std::shared_ptr<Bundle> Bundle::read(World& world, std::unique_ptr<Archive> archive, const std::string& source,
                                     const BundleLimits& limits) {
    // Builds the error but does not throw it; callers write `throw fail(...)`. It puts the source
    // in front, which is why errors from streamEntry are caught and passed through it.
    auto fail = [&](const std::string& why) -> BundleError { return BundleError(source + ": " + why); };
    zip_t* z = archive->zip;

    zip_int64_t count = zip_get_num_entries(z, 0);
    if (count < 0) throw fail("not a bundle: no entries");
    if (static_cast<uint64_t>(count) > limits.maxEntries)
        throw fail("more than " + std::to_string(limits.maxEntries) + " entries (" + std::to_string(count) + ")");

    struct Raw {
        zip_uint64_t index;
        uint64_t size;
    };
    // The archive's own table of entries, keyed by name. It is filled and checked without
    // decompressing anything, and is later compared with the manifest's list in both directions.
    std::map<std::string, Raw> raw;
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // The raw flag gives the name as its stored bytes without conversion, so the name rules
        // and the duplicate check work on what the archive really holds.
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw fail("entry " + std::to_string(i) + " cannot be read");
        std::string name = st.name;
        std::string why;
        if (!name.empty() && name.back() == '/') throw fail("entry \"" + name + "\" is a folder");
        if (!validBundleName(name, &why)) throw fail("unsafe entry name \"" + name + "\": " + why);
        if (raw.count(name)) throw fail("entry \"" + name + "\" is there twice");
        zip_uint8_t os = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(z, static_cast<zip_uint64_t>(i), 0, &os, &attributes) == 0 &&
            os == ZIP_OPSYS_UNIX) {
            // For entries made on Unix the upper 16 bits hold the file mode. A mode of 0 carries
            // no type and passes; otherwise only a regular file does, which is what writeBundle
            // records.
            mode_t mode = static_cast<mode_t>(attributes >> 16);
            if (S_ISLNK(mode)) throw fail("entry \"" + name + "\" is a link");
            if (mode != 0 && !S_ISREG(mode)) throw fail("entry \"" + name + "\" is not a plain file");
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            throw fail("entry \"" + name + "\" is encrypted");
        if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)
            throw fail("entry \"" + name + "\" uses an unsupported compression");
        if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE)) throw fail("entry \"" + name + "\" has no size");
        if (st.size > limits.maxFileBytes)
            throw fail("entry \"" + name + "\" is larger than " + std::to_string(limits.maxFileBytes) + " bytes");
        // A compressed size of 0 counts as 1 to keep the limit meaningful. With a ratio of 200, an
        // entry of 100 compressed bytes may declare at most 20000.
        if (st.size > 0 &&
            static_cast<double>(st.size) > limits.maxRatio * static_cast<double>(std::max<uint64_t>(st.comp_size, 1)))
            throw fail("entry \"" + name + "\" expands more than " + std::to_string(static_cast<int>(limits.maxRatio)) +
                       " times");
        // The sum includes the manifest and is checked after each entry. With the default limits
        // it can pass the 1 GiB bound by at most one file of 64 MiB before the throw, so it does
        // not wrap.
        total += st.size;
        if (total > limits.maxTotalBytes)
            throw fail("the files are larger than " + std::to_string(limits.maxTotalBytes) + " bytes in all");
        raw[name] = {static_cast<zip_uint64_t>(i), st.size};
    }

    if (!raw.count(kManifest)) throw fail("no manifest.json");
    // The manifest has its own, smaller limit because it is held in memory whole, as text and then
    // as parsed JSON.
    if (raw.at(kManifest).size > limits.maxManifestBytes) throw fail("manifest.json is too large");
    std::string manifestText;
    try {
        streamEntry(z, raw.at(kManifest).index, raw.at(kManifest).size, "manifest.json",
                    [&](const uint8_t* d, size_t n) { manifestText.append(reinterpret_cast<const char*>(d), n); });
    } catch (const BundleError& e) {
        throw fail(e.what());
    }
    nlohmann::json m;
    try {
        m = nlohmann::json::parse(manifestText);
    } catch (const std::exception& e) {
        throw fail(std::string("manifest.json is not JSON: ") + e.what());
    }
    // Also checks that `o` is an object, so once a call has returned, the code after it may
    // iterate and index that value as one.
    auto str = [&](const nlohmann::json& o, const char* key) -> std::string {
        if (!o.is_object() || !o.contains(key) || !o[key].is_string())
            throw fail(std::string("manifest.json: \"") + key + "\" must be text");
        return o[key].get<std::string>();
    };
    if (!m.is_object()) throw fail("manifest.json is not an object");
    for (auto it = m.begin(); it != m.end(); ++it)
        if (it.key() != "format" && it.key() != "version" && it.key() != "identity" && it.key() != "assets" &&
            it.key() != "files")
            throw fail("manifest.json: unknown key \"" + it.key() + "\"");
    if (str(m, "format") != kFormat) throw fail("manifest.json: the format is not \"velkira-bundle\"");
    // The value must be a JSON integer: 1 passes, while 1.0 and "1" are refused.
    if (!m.contains("version") || !m["version"].is_number_integer() || m["version"].get<int64_t>() != kVersion)
        throw fail("manifest.json: version " + (m.contains("version") ? m["version"].dump() : std::string("missing")) +
                   " is not supported");
    // The constructor is private, so std::make_shared cannot be used. `loaded_` stays false until
    // the very end; if a check below throws, the destructor then skips unload and the registry is
    // untouched.
    auto bundle = std::shared_ptr<Bundle>(new Bundle(world));
    bundle->source_ = source;
    bundle->identity_ = str(m, "identity");
    std::string why;
    if (!validBundleName(bundle->identity_, &why) || bundle->identity_.find('/') != std::string::npos)
        throw fail("manifest.json: the identity \"" + bundle->identity_ + "\" is not a name");
    // Tested before the files are hashed, so a second copy is turned away without decompressing
    // its content. It has its own exception type so that callers can tell this case from a damaged
    // bundle.
    if (BundleRegistry::of(world).isLoaded(bundle->identity_))
        throw AlreadyLoaded(source + ": a bundle \"" + bundle->identity_ + "\" is already loaded");
    if (!m.contains("assets") || !m["assets"].is_array() || m["assets"].empty())
        throw fail("manifest.json: \"assets\" must list at least one template");
    if (!m.contains("files") || !m["files"].is_array()) throw fail("manifest.json: \"files\" must be a list");

    for (auto& f : m["files"]) {
        std::string name = str(f, "name");
        std::string hash = str(f, "sha256");
        for (auto it = f.begin(); it != f.end(); ++it)
            if (it.key() != "name" && it.key() != "size" && it.key() != "sha256")
                throw fail("manifest.json: unknown key \"" + it.key() + "\" of file \"" + name + "\"");
        // The parser marks only non-negative integers as unsigned, so -1 and 5.0 are both refused
        // and the conversion to uint64_t below is exact.
        if (!f.contains("size") || !f["size"].is_number_unsigned())
            throw fail("manifest.json: file \"" + name + "\" has no size");
        if (name == kManifest) throw fail("manifest.json lists itself");
        if (bundle->entries_.count(name)) throw fail("manifest.json lists \"" + name + "\" twice");
        // The listed name needs no check of its own: it must equal an archive name, and those have
        // all passed validBundleName.
        auto it = raw.find(name);
        if (it == raw.end()) throw fail("\"" + name + "\" is listed but not in the bundle");
        uint64_t declared = f["size"].get<uint64_t>();
        if (it->second.size != declared)
            throw fail("entry \"" + name + "\" is " + std::to_string(it->second.size) + " bytes, the manifest says " +
                       std::to_string(declared));
        bundle->entries_[name] = {it->second.index, declared, hash};
    }
    // The reverse of the check above. Together they make the manifest's list and the archive's
    // entries the same set, apart from the manifest itself.
    for (auto& [name, e] : raw)
        if (name != kManifest && !bundle->entries_.count(name))
            throw fail("entry \"" + name + "\" is not listed in manifest.json");
    for (auto& a : m["assets"]) {
        if (!a.is_string()) throw fail("manifest.json: an asset name must be text");
        std::string asset = a.get<std::string>();
        if (!validBundleName(asset, &why) || asset.find('/') != std::string::npos)
            throw fail("manifest.json: asset name \"" + asset + "\" is not a name");
        if (std::find(bundle->assets_.begin(), bundle->assets_.end(), asset) != bundle->assets_.end())
            throw fail("manifest.json: asset \"" + asset + "\" is named twice");
        // loadAsset depends on this: it looks up an asset's template entry without testing whether
        // it was found.
        if (!bundle->entries_.count(templateFile(asset))) throw fail("asset \"" + asset + "\" has no file " + templateFile(asset));
        bundle->assets_.push_back(asset);
    }

    // Every file is decompressed and hashed once here, in chunks, so a
    // damaged or altered bundle is refused whole before anything of it is
    // used; the pictures and sounds are kept when they are small enough.
    uint64_t eager = 0;
    for (auto& [name, e] : bundle->entries_)
        if (name.rfind("templates/", 0) != 0) eager += e.size;
    // The choice is all or nothing. Two sounds of 40 and 30 MiB make 70, over the limit of 64, so
    // neither is kept, though each alone would fit. Templates do not count, as they are never kept
    // here.
    bool keepFiles = eager <= kEagerFileBytes;
    for (auto& [name, e] : bundle->entries_) {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        if (!ctx || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1) {
            // EVP_MD_CTX_free accepts null, so one call covers both a failed allocation and a
            // failed start.
            EVP_MD_CTX_free(ctx);
            throw fail("SHA-256 failed");
        }
        bool keep = keepFiles && name.rfind("templates/", 0) != 0;
        std::vector<uint8_t> kept;
        if (keep) kept.reserve(e.size);
        try {
            // Hashing and keeping share a single pass over the data. When the file is not kept,
            // only one chunk of it is in memory at a time.
            streamEntry(z, e.index, e.size, "entry \"" + name + "\"", [&](const uint8_t* d, size_t n) {
                EVP_DigestUpdate(ctx, d, n);
                if (keep) kept.insert(kept.end(), d, d + n);
            });
        } catch (const BundleError& err) {
            EVP_MD_CTX_free(ctx);
            throw fail(err.what());
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        EVP_DigestFinal_ex(ctx, digest, &len);
        EVP_MD_CTX_free(ctx);
        // The comparison is exact text against lower-case hex, so a manifest with upper-case
        // digits is refused.
        if (lowerHex(digest, len) != e.sha256) throw fail("entry \"" + name + "\" does not match its SHA-256");
        if (keep) bundle->files_[name] = std::make_shared<const std::vector<uint8_t>>(std::move(kept));
    }

    auto& registry = BundleRegistry::of(world);
    // From here the bundle counts as loaded. Setting `loaded_` is what makes the destructor take
    // the identity out of the registry again.
    registry.loaded_.insert(bundle->identity_);
    bundle->loaded_ = true;
    bundle->archive_ = std::move(archive);
    // Only the shared pointers are copied, so bundle and registry use the same buffers. The
    // registry's entries outlive a release, and a bundle opened later replaces the entry of a file
    // with the same name.
    for (auto& [name, data] : bundle->files_) registry.files_[name] = data;
    return bundle;
}

std::shared_ptr<Bundle> Bundle::open(World& world, std::span<const uint8_t> bytes, const std::string& source,
                                     const BundleLimits& limits) {
    if (bytes.size() > limits.maxTotalBytes) throw BundleError(source + ": larger than a bundle may be");
    auto archive = std::make_unique<Archive>();
    // The zip source made below does not copy the buffer and, with the free flag at 0, does not
    // own it. The archive therefore keeps its own copy, and the caller's span need not live on.
    archive->bytes.assign(bytes.begin(), bytes.end());
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(archive->bytes.data(), archive->bytes.size(), 0, &err);
    if (!src) {
        std::string why = zip_error_strerror(&err);
        zip_error_fini(&err);
        throw BundleError(source + ": not a bundle: " + why);
    }
    archive->zip = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!archive->zip) {
        std::string why = zip_error_strerror(&err);
        zip_error_fini(&err);
        // A successful open takes over the source, so it is freed by hand only on failure.
        zip_source_free(src);
        throw BundleError(source + ": not a bundle: " + why);
    }
    zip_error_fini(&err);
    return read(world, std::move(archive), source, limits);
}

std::shared_ptr<Bundle> Bundle::openFile(World& world, const std::filesystem::path& file, const BundleLimits& limits) {
    std::string source = file.string();
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) throw BundleError(source + ": cannot be read: " + ec.message());
    // The archive's size on disk is held to the limit that also bounds its uncompressed files, and
    // this is tested before libzip opens it.
    if (size > limits.maxTotalBytes) throw BundleError(source + ": larger than a bundle may be");
    auto archive = std::make_unique<Archive>();
    int code = 0;
    archive->zip = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive->zip) throw BundleError(source + ": not a bundle: " + zipErrorText(code));
    return read(world, std::move(archive), source, limits);
}

std::shared_ptr<Bundle> Bundle::tryOpen(World& world, std::span<const uint8_t> bytes, const std::string& source,
                                        const BundleLimits& limits) {
    try {
        return open(world, bytes, source, limits);
    } catch (const std::exception& e) {
        log::error(std::string("no bundle: ") + e.what());
        return nullptr;
    }
}

std::shared_ptr<Bundle> Bundle::tryOpenFile(World& world, const std::filesystem::path& file, const BundleLimits& limits) {
    try {
        return openFile(world, file, limits);
    } catch (const std::exception& e) {
        log::error(std::string("no bundle: ") + e.what());
        return nullptr;
    }
}

// Dropping the last pointer acts as unload(false), so prototypes handed out by loadAsset survive
// in the registry. The world is held by reference and must still exist at this point.
Bundle::~Bundle() {
    if (loaded_) unload(false);
}

// Needs an open archive, which both callers test for first. The bytes are decompressed anew, so
// the hash checked at opening is checked again on this reading.
std::vector<uint8_t> Bundle::readEntry(const std::string& name, const Entry& e) const {
    std::vector<uint8_t> out;
    out.reserve(e.size);
    streamEntry(archive_->zip, e.index, e.size, source_ + ": entry \"" + name + "\"",
                [&](const uint8_t* d, size_t n) { out.insert(out.end(), d, d + n); });
    if (sha256Hex(out) != e.sha256) throw BundleError(source_ + ": entry \"" + name + "\" does not match its SHA-256");
    return out;
}

std::shared_ptr<const std::vector<uint8_t>> Bundle::file(std::string_view name) {
    if (auto it = files_.find(name); it != files_.end()) return it->second;
    auto e = entries_.find(name);
    // Files read before a release are still served by the lookup above; any other gives null once
    // the archive is closed. Names the bundle does not list give null without a log entry.
    if (e == entries_.end() || !archive_) return nullptr;
    try {
        auto data = std::make_shared<const std::vector<uint8_t>>(readEntry(e->first, e->second));
        // Kept in this bundle's own map only; the registry gets its files when the bundle opens.
        // The caller's pointer keeps the bytes alive even after the bundle is gone.
        files_[e->first] = data;
        return data;
    } catch (const std::exception& err) {
        log::error(err.what());
        return nullptr;
    }
}

std::vector<std::string> Bundle::fileNames() const {
    std::vector<std::string> out;
    for (auto& [name, e] : entries_) out.push_back(name);
    return out;
}

GameObject* Bundle::loadAsset(std::string_view name) {
    // After a release this map is empty, so a name that was loaded before falls through to the
    // message below.
    if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
    if (!loaded_) {
        log::error("bundle \"" + identity_ + "\" is released; no asset \"" + std::string(name) + "\"");
        return nullptr;
    }
    if (std::find(assets_.begin(), assets_.end(), name) == assets_.end()) {
        log::error("bundle \"" + identity_ + "\" has no asset \"" + std::string(name) + "\"");
        return nullptr;
    }
    std::string fileName = templateFile(name);
    std::string source = source_ + " (" + fileName + ")";
    try {
        auto it = entries_.find(fileName);
        // Template text is parsed once and not kept: the prototype is what stays.
        std::vector<uint8_t> data = readEntry(it->first, it->second);
        std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
        auto proto = Loader::readTemplate(world_, text, source);
        // The root must carry the asset's name, or the result would be a different object than the
        // one asked for. A failure is not remembered, so the next call reads and parses again.
        if (proto->name() != name)
            throw LoadError(source, "objects[0].name",
                            "the template's root is \"" + proto->name() + "\", not \"" + std::string(name) + "\"");
        // The bundle keeps ownership and the caller gets a plain pointer. It stays valid through
        // unload(false), which moves the owner and not the object, but not through unload(true).
        GameObject* raw = proto.get();
        templates_[std::string(name)] = std::move(proto);
        return raw;
    } catch (const std::exception& e) {
        log::error(std::string("bundle asset not loaded: ") + e.what());
        return nullptr;
    }
}

void Bundle::unload(bool unloadAllLoadedObjects) {
    // A second call does nothing, so an explicit release followed by the destructor is fine.
    if (!loaded_) return;
    loaded_ = false;
    if (auto* registry = world_.service<BundleRegistry>()) {
        registry->loaded_.erase(identity_);
        // Moving the owners leaves null pointers in `templates_`, and the clear below then
        // destroys nothing. With the flag set they are not moved, and the same clear destroys the
        // prototypes.
        if (!unloadAllLoadedObjects)
            for (auto& [name, proto] : templates_) registry->kept_.push_back(std::move(proto));
    }
    templates_.clear();
    // Closes the zip handle and frees the archive's bytes. `entries_` and `files_` stay, so
    // fileNames and the files already read still work.
    archive_.reset();
}

// ---- writing

std::vector<uint8_t> writeBundle(const BundleContents& c) {
    std::string why;
    if (!validBundleName(c.identity, &why) || c.identity.find('/') != std::string::npos)
        throw BundleError("the identity \"" + c.identity + "\" is not a name");
    // A sorted map fixes the order of both the manifest's list and the entries, whatever order the
    // files were given in. Only templates named in `assetOrder` get in.
    std::map<std::string, std::string> files;  // name -> bytes
    for (auto& asset : c.assetOrder) {
        if (!c.templates.count(asset)) throw BundleError("asset \"" + asset + "\" has no template");
        if (!validBundleName(asset, &why) || asset.find('/') != std::string::npos)
            throw BundleError("asset name \"" + asset + "\" is not a name");
        files[templateFile(asset)] = c.templates.at(asset);
    }
    for (auto& [name, bytes] : c.files) {
        if (!validBundleName(name, &why)) throw BundleError("unsafe file name \"" + name + "\": " + why);
        // Templates are already in the map, so a plain file named like one of them, such as
        // "templates/X.json" beside asset "X", is refused and cannot replace it.
        if (name == kManifest || files.count(name)) throw BundleError("file \"" + name + "\" clashes");
        files[name] = std::string(bytes.begin(), bytes.end());
    }
    // The ordered variant keeps the keys as inserted, so the manifest reads format, version,
    // identity, assets, files.
    nlohmann::ordered_json m;
    m["format"] = kFormat;
    m["version"] = kVersion;
    m["identity"] = c.identity;
    m["assets"] = c.assetOrder;
    m["files"] = nlohmann::ordered_json::array();
    for (auto& [name, bytes] : files)
        m["files"].push_back({{"name", name}, {"size", bytes.size()}, {"sha256", sha256Hex(bytes)}});
    std::string manifest = m.dump(1) + "\n";

    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!out) throw BundleError("cannot make a bundle in memory");
    // Closing the archive drops one reference to the source. This extra one keeps the buffer alive
    // so that the finished bytes can be read back from it.
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &err);
    if (!z) {
        zip_source_free(out);
        throw BundleError(std::string("cannot make a bundle: ") + zip_error_strerror(&err));
    }
    // 1 January 2000, 00:00, in DOS form: the same bytes on every build.
    const zip_uint16_t dosTime = 0, dosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;
    auto add = [&](const std::string& name, const std::string& bytes) {
        // The bytes are not copied here and are read only when zip_close writes the archive, so
        // `manifest` and `files` must live and stay unchanged until then.
        zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        if (!s) throw BundleError("cannot add \"" + name + "\"");
        zip_int64_t i = zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            // The archive owns the source once it has been added; after a failed add it still
            // belongs to this code.
            zip_source_free(s);
            throw BundleError("cannot add \"" + name + "\": " + zip_strerror(z));
        }
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), c.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 c.compress ? 9 : 0);
        // Without a fixed time libzip would stamp the entry with the current one, and equal
        // content would give different bytes.
        zip_file_set_dostime(z, static_cast<zip_uint64_t>(i), dosTime, dosDate, 0);
        zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, (0100644u) << 16);
    };
    try {
        add(kManifest, manifest);
        for (auto& [name, bytes] : files) add(name, bytes);
    } catch (...) {
        zip_discard(z);
        zip_source_free(out);
        throw;
    }
    if (zip_close(z) != 0) {
        std::string e = zip_strerror(z);
        // A failed zip_close leaves the handle open, so it still has to be discarded.
        zip_discard(z);
        zip_source_free(out);
        throw BundleError("cannot write the bundle: " + e);
    }
    std::vector<uint8_t> bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(out, &st) == 0 && zip_source_open(out) == 0) {
        bytes.resize(st.size);
        zip_int64_t n = zip_source_read(out, bytes.data(), st.size);
        zip_source_close(out);
        // A short or failed read empties the result, which the check below turns into an error. A
        // finished bundle always holds its manifest, so empty can only mean failure.
        if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) bytes.clear();
    }
    zip_source_free(out);
    if (bytes.empty()) throw BundleError("cannot read the written bundle back");
    return bytes;
}

}  // namespace vk
