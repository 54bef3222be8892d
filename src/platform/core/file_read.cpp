/*
 * Reads a size-limited regular file through a POSIX descriptor and words byte counts for the
 * messages. Type and size are taken from the open descriptor, so they describe the file being read
 * even if its path is replaced meanwhile. The reported size only sets the first buffer; the loop
 * reads to the end of the file and applies the limit itself.
 */
#include "platform/core/file_read.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vk {

namespace {

// Closes the descriptor on each way out, including the throws.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string byteCountText(size_t bytes) {
    // Larger units serve exact multiples alone: 1024 is "1 KiB", 1536 stays "1536 bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::string readBoundedFile(const std::filesystem::path& file, size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO nobody writes to must not hang before the
    // type check below refuses it.
    Fd in;
    in.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in.fd < 0) {
        if (errno == ENOENT) throw FileReadError("does not exist");
        throw FileReadError(std::string("cannot be opened: ") + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) throw FileReadError(std::string("cannot be read: ") + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw FileReadError("is a folder, not a file");
    if (!S_ISREG(st.st_mode)) throw FileReadError("is not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        throw FileReadError("is larger than " + byteCountText(maxBytes));
    std::string text;
    text.resize(static_cast<size_t>(st.st_size));
    size_t have = 0;
    // One byte beyond the limit is enough to know a growing file is too large.
    for (;;) {
        if (have == text.size()) {
            if (text.size() > maxBytes) throw FileReadError("is larger than " + byteCountText(maxBytes));
            // With a limit of 100, a 60-byte file fills its buffer, which grows to 101; the next
            // read then returns 0 and ends the loop.
            text.resize(std::min(std::max<size_t>(text.size() * 2, 4096), maxBytes + 1));
        }
        ssize_t n = ::read(in.fd, text.data() + have, text.size() - have);
        if (n < 0) {
            // A signal interrupted the call before any byte arrived, so it is simply repeated.
            if (errno == EINTR) continue;
            throw FileReadError(std::string("cannot be read: ") + std::strerror(errno));
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    if (have > maxBytes) throw FileReadError("is larger than " + byteCountText(maxBytes));
    text.resize(have);
    return text;
}

}  // namespace vk
