/*
 * Keeps files under one root folder, addressed by SafePath values whose parts were checked when
 * they were built. DataFiles turns such a path into a full one in fullPath and works on that with
 * POSIX calls or std::filesystem, reporting failed operations as FileError. New content goes
 * through a temporary file beside the target and a rename, either inside writeAll or split between
 * temporaryFile and commitFile. The temporary names carry the writer's process id, which lets a
 * later write clear leftovers of processes that have ended.
 */
#include "platform/system/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core/log.h"

namespace vk {

namespace fs = std::filesystem;

namespace {

// Followed by the process id, then "-" and a counter. isPartial and the cleanup rely on this
// layout, so names must keep the id directly after the prefix.
constexpr std::string_view kPartialPrefix = ".vk-partial-";

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            // The high and low four bits each pick one digit: byte 0x0a is shown as \x0a, so a
            // message never holds a raw control character.
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Takes the error number by value, so callers read errno before the string building here can
// change it.
[[noreturn]] void fail(const fs::path& p, std::string_view doing, int err) {
    throw FileError(std::string(doing) + " " + p.string() + ": " + std::strerror(err));
}

// Closes on every way out of a scope, exceptions included; -1 means there is nothing to close.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool isPartial(std::string_view name) { return name.substr(0, kPartialPrefix.size()) == kPartialPrefix; }

// Removes temporary files in `dir` left by writers that are no longer running.
void removeStalePartials(const fs::path& dir) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!isPartial(name)) continue;
        // strtol stops at the "-" after the id: ".vk-partial-4321-7" gives 4321, and a name
        // without digits gives 0.
        long pid = std::strtol(name.c_str() + kPartialPrefix.size(), nullptr, 10);
        // kill() would take 0 or a negative number as a process group. Files with our own id may
        // belong to another thread that is still writing.
        if (pid <= 0 || pid == getpid()) continue;
        // Signal 0 only tests whether the process exists. ESRCH alone means it is gone; EPERM
        // means it runs under another user, so its file stays.
        if (::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH) {
            std::error_code rm;
            fs::remove(it->path(), rm);
        }
    }
}

}  // namespace

// -------------------------------------------------------------------- SafePath

void SafePath::checkPart(std::string_view part) {
    if (part.empty()) throw UnsafePathError("unsafe path: empty part");
    if (part == "." || part == "..") throw UnsafePathError("unsafe path: part " + quoted(part) + " is not allowed");
    for (unsigned char c : part) {
        if (c == '/') throw UnsafePathError("unsafe path: part " + quoted(part) + " holds a separator");
        if (c == '\\') throw UnsafePathError("unsafe path: part " + quoted(part) + " holds a backslash");
        if (c < 0x20 || c == 0x7f)
            throw UnsafePathError("unsafe path: part " + quoted(part) + " holds a control character");
    }
}

SafePath::SafePath(std::string_view relative) {
    if (relative.empty()) throw UnsafePathError("unsafe path: empty path");
    if (relative.front() == '/') throw UnsafePathError("unsafe path: " + quoted(relative) + " is absolute");
    size_t start = 0;
    while (true) {
        size_t slash = relative.find('/', start);
        // For "a/b" this yields "a", then "b". A trailing or doubled slash yields an empty part,
        // which checkPart refuses, so "a/" and "a//b" both throw.
        std::string_view part = relative.substr(start, slash == std::string_view::npos ? slash : slash - start);
        try {
            checkPart(part);
        } catch (const UnsafePathError& e) {
            // checkPart knows just the one part; the whole path is added here so the message shows
            // where it came from.
            throw UnsafePathError(std::string(e.what()) + " in " + quoted(relative));
        }
        parts_.emplace_back(part);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
}

SafePath SafePath::operator/(std::string_view part) const {
    checkPart(part);
    SafePath out = *this;
    out.parts_.emplace_back(part);
    return out;
}

SafePath SafePath::parent() const {
    SafePath out = *this;
    // The parent of the root is the root again, so climbing up never leaves the folder.
    if (!out.parts_.empty()) out.parts_.pop_back();
    return out;
}

std::string SafePath::text() const {
    std::string out;
    for (auto& p : parts_) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

// ------------------------------------------------------------------- DataFiles

DataFiles::DataFiles(fs::path root) : root_(std::move(root)) {}

fs::path DataFiles::fullPath(const SafePath& path) const {
    fs::path out = root_;
    // Appending an absolute path with /= would replace everything before it; parts cannot hold
    // "/", so the result keeps root_ in front.
    for (auto& p : path.parts()) out /= p;
    return out;
}

bool DataFiles::exists(const SafePath& path) const {
    std::error_code ec;
    return fs::exists(fullPath(path), ec);
}

bool DataFiles::isFolder(const SafePath& path) const {
    std::error_code ec;
    return fs::is_directory(fullPath(path), ec);
}

bool DataFiles::remove(const SafePath& path) {
    // An empty path maps to root_ itself, and remove_all would then delete all the data.
    if (path.isRoot()) throw UnsafePathError("unsafe path: the data folder itself cannot be deleted");
    fs::path full = fullPath(path);
    std::error_code ec;
    // remove_all returns how many entries it deleted, 0 if there was nothing. After an error part
    // of a folder may already be gone.
    auto removed = fs::remove_all(full, ec);
    if (ec) throw FileError("deleting " + full.string() + ": " + ec.message());
    return removed > 0;
}

void DataFiles::createFolder(const SafePath& path) {
    fs::path full = fullPath(path);
    std::error_code ec;
    fs::create_directories(full, ec);
    if (ec) throw FileError("creating the folder " + full.string() + ": " + ec.message());
    if (!fs::is_directory(full, ec)) throw FileError("creating the folder " + full.string() + ": a file is in the way");
}

void DataFiles::writeAll(const SafePath& path, std::string_view bytes) {
    writeAll(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void DataFiles::writeAll(const SafePath& path, std::span<const uint8_t> bytes) {
    if (path.isRoot()) throw FileError("writing " + root_.string() + ": it is the data folder");
    // Shared by all DataFiles objects in the process and atomic, so two threads writing at once
    // get different names.
    static std::atomic<unsigned> counter{0};
    fs::path dir = fullPath(path.parent());
    fs::path target = fullPath(path);
    {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) throw FileError("writing " + target.string() + ": its folder does not exist");
    }
    removeStalePartials(dir);

    // Placed in the target's own folder because rename() replaces a file atomically only within
    // one file system.
    fs::path temp = dir / (std::string(kPartialPrefix) + std::to_string(getpid()) + "-" + std::to_string(counter++));
    Fd file;
    // O_EXCL fails on an existing name instead of overwriting it, and O_CLOEXEC keeps the
    // descriptor out of spawned programs. This stands before the try so that a failed open never
    // unlinks a file that is not ours.
    file.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file.fd < 0) fail(target, "writing", errno);
    try {
        size_t done = 0;
        while (done < bytes.size()) {
            // write() may take fewer bytes than asked: of 10 it may take 6, and the next round
            // sends the other 4. Empty input skips the loop and leaves an empty file.
            ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                fail(target, "writing", errno);
            }
            done += static_cast<size_t>(n);
        }
        // Must come before the rename, or a crash could leave the new name pointing at data that
        // never reached the disk.
        if (::fsync(file.fd) != 0) fail(target, "syncing", errno);
        int fd = file.fd;
        // Ownership is given up before close(), so the destructor cannot close the same number
        // again after another thread has reused it.
        file.fd = -1;
        if (::close(fd) != 0) fail(target, "writing", errno);
        if (::rename(temp.c_str(), target.c_str()) != 0) fail(target, "replacing", errno);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    // Makes the rename itself durable; the bytes are already safe either way.
    Fd d;
    d.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Only a warning, since the target already has its new content and an exception would suggest
    // otherwise.
    if (d.fd >= 0 && ::fsync(d.fd) != 0) log::warning("files: syncing the folder " + dir.string() + " failed");
}

namespace {
std::atomic<unsigned> partialCounter{0};
}

fs::path DataFiles::temporaryFile(const SafePath& folder) {
    fs::path dir = fullPath(folder);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw FileError("writing into " + dir.string() + ": the folder does not exist");
    removeStalePartials(dir);
    // The "t" keeps these names apart from those of writeAll, which has its own counter: 4321-t0
    // against 4321-0. Cleanup still reads 4321 as the owner, so this process should be the one
    // writing the file.
    return dir / (std::string(kPartialPrefix) + std::to_string(getpid()) + "-t" + std::to_string(partialCounter++));
}

void DataFiles::commitFile(const fs::path& temp, const SafePath& path) {
    if (path.isRoot()) throw FileError("writing " + root_.string() + ": it is the data folder");
    fs::path dir = fullPath(path.parent());
    fs::path target = fullPath(path);
    // The folders are compared as paths, without consulting the disk, so pass the path from
    // temporaryFile unchanged.
    if (temp.parent_path() != dir || !isPartial(temp.filename().string()))
        throw FileError("replacing " + target.string() + ": " + temp.string() + " is not a temporary file of its folder");
    {
        Fd file;
        file.fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
        if (file.fd < 0) fail(temp, "opening", errno);
        // fsync works on the file, not on one descriptor, so it covers bytes written through
        // another one. The writer must have flushed its own buffers first.
        if (::fsync(file.fd) != 0) fail(temp, "syncing", errno);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) fail(target, "replacing", errno);
    Fd d;
    d.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d.fd >= 0 && ::fsync(d.fd) != 0) log::warning("files: syncing the folder " + dir.string() + " failed");
}

std::vector<uint8_t> DataFiles::readAll(const SafePath& path) const {
    fs::path full = fullPath(path);
    Fd file;
    file.fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0) fail(full, "reading", errno);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) fail(full, "reading", errno);
    // Opening a folder read-only succeeds, so it is turned into an error here with a clear cause.
    if (S_ISDIR(st.st_mode)) fail(full, "reading", EISDIR);
    std::vector<uint8_t> out;
    // The size is only a hint for the allocation; the loop reads until read() returns 0, so a file
    // that has grown since is still read to its end.
    out.reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[65536];
    while (true) {
        ssize_t n = ::read(file.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(full, "reading", errno);
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

std::vector<std::string> DataFiles::list(const SafePath& folder) const {
    fs::path full = fullPath(folder);
    std::error_code ec;
    std::vector<std::string> out;
    auto it = fs::directory_iterator(full, ec);
    if (ec) throw FileError("listing " + full.string() + ": " + ec.message());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) throw FileError("listing " + full.string() + ": " + ec.message());
        std::string name = it->path().filename().string();
        if (!isPartial(name)) out.push_back(std::move(name));
    }
    // Directory order is unspecified; sorting makes it repeatable. It compares bytes, so "B" comes
    // before "a".
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace vk
