#pragma once
// Files under the persistent data folder (downloaded bundles and anything else
// the game keeps beside its preference store).
//
// Every path is relative to the data folder and built only from checked
// parts: a part that is empty, "." or "..", or holds a backslash or a control
// character (below 0x20, or 0x7F) is refused with UnsafePathError, and so is
// an absolute path. "/" separates parts in text; SafePath::operator/ adds one
// part, which then may not hold "/" either. So no path a caller builds from
// downloaded data can reach outside the folder by its text.
//
// Writes are atomic: the bytes go to a temporary file in the target's folder,
// are synced, and the file is renamed over the target, so after a crash the
// target holds either its old bytes or the new ones, never a part. Leftover
// temporary files of a writer that died are removed by the next write in
// that folder, and listings never show them.
//
// Install on the World with world.setService<vk::DataFiles>(...).

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/folders.h"

namespace vk {

class UnsafePathError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A file operation failed (missing file, a folder where a file should be, I/O
// error...); the text names the path and the cause.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A checked relative path. The default value is the data folder itself.
class SafePath {
public:
    SafePath() = default;
    // Parses "/"-separated text; throws UnsafePathError. Implicit, so the file
    // operations take text directly: files.exists("assets/" + name).
    SafePath(std::string_view relative);
    SafePath(const char* relative) : SafePath(std::string_view(relative)) {}
    SafePath(const std::string& relative) : SafePath(std::string_view(relative)) {}

    // This path with one more part; throws UnsafePathError.
    SafePath operator/(std::string_view part) const;
    // Throws UnsafePathError saying why `part` cannot be a path part.
    static void checkPart(std::string_view part);

    const std::vector<std::string>& parts() const { return parts_; }
    bool isRoot() const { return parts_.empty(); }
    SafePath parent() const;
    std::string text() const;  // "a/b/c"; "" for the folder itself

private:
    std::vector<std::string> parts_;
};

class DataFiles {
public:
    explicit DataFiles(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path fullPath(const SafePath& path) const;

    bool exists(const SafePath& path) const;  // a file or a folder
    bool isFolder(const SafePath& path) const;
    // Deletes a file, or a folder with everything in it; false when nothing
    // was there. The data folder itself cannot be deleted.
    bool remove(const SafePath& path);
    // Creates the folder with every missing level (the data folder too).
    void createFolder(const SafePath& path);
    // Replaces the file's bytes atomically; its folder must exist.
    void writeAll(const SafePath& path, std::span<const uint8_t> bytes);
    void writeAll(const SafePath& path, std::string_view bytes);
    std::vector<uint8_t> readAll(const SafePath& path) const;

    // For bytes that arrive over time (a download): a fresh temporary file
    // name in `folder` (which must exist). Listings hide it and a later write
    // in that folder removes it once its writer is gone. Nothing is created.
    std::filesystem::path temporaryFile(const SafePath& folder);
    // Puts a finished temporary file of that folder in place of `path`:
    // synced, renamed over the target, the folder synced. Throws FileError
    // (the temporary file is then left for the caller to remove).
    void commitFile(const std::filesystem::path& temp, const SafePath& path);
    // Names of the files and folders in a folder, sorted.
    std::vector<std::string> list(const SafePath& folder = {}) const;

private:
    std::filesystem::path root_;
};

}  // namespace vk
