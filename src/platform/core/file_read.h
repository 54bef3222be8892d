#pragma once
// Reading a whole file that someone else made. Only regular files are read (a
// folder, a pipe or a device such as /dev/zero is refused before any byte is
// read), and never more than the caller's limit, even from a file that grows
// while it is read, so no input can make the program read until memory runs out.
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace vk {

// what() is the reason alone ("is a folder, not a file"); callers put the
// file's name in their own message.
class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole content of `file`, at most `maxBytes` bytes. Throws FileReadError.
std::string readBoundedFile(const std::filesystem::path& file, size_t maxBytes);

// "64 MiB", "1 MiB", "512 KiB", "100 bytes": for limit messages.
std::string byteCountText(size_t bytes);

}  // namespace vk
