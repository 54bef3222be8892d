#pragma once
// Where the program keeps the player's data. The world needs the answer
// before any file service exists, so it lives with the core.
#include <filesystem>

namespace vk {

// The user data folder: `chosen` (from --data-dir) when not empty, else
// $XDG_DATA_HOME/velkira when that is an absolute path, else
// ~/.local/share/velkira. It is not created here.
std::filesystem::path userDataFolder(const std::filesystem::path& chosen = {});

}  // namespace vk
