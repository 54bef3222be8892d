/*
 * Chooses the user data folder by taking the first usable source in a fixed order. Paths from the
 * environment or the password database count only when absolute, so they do not depend on the
 * working directory.
 */
#include "platform/core/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/core/log.h"

namespace vk {

namespace fs = std::filesystem;

fs::path userDataFolder(const fs::path& chosen) {
    if (!chosen.empty()) return chosen;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return fs::path(xdg) / "velkira";
    const char* home = std::getenv("HOME");
    std::string homeDir = home && home[0] == '/' ? home : "";
    if (homeDir.empty()) {
        if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') homeDir = pw->pw_dir;
    }
    if (homeDir.empty()) {
        // The user id keeps accounts that share a temporary folder apart.
        fs::path fallback = fs::temp_directory_path() / ("velkira-" + std::to_string(getuid()));
        log::warning("files: no home folder; keeping data in " + fallback.string());
        return fallback;
    }
    return fs::path(homeDir) / ".local" / "share" / "velkira";
}

}  // namespace vk
