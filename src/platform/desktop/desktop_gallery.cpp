// The desktop gallery: PNG files under the Pictures folder.
#include "platform/desktop/desktop_gallery.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/desktop/png.h"

// POSIX leaves this declaration to the program; the child gets the same environment, so it sees
// the same HOME.
extern char** environ;

namespace vk {

namespace fs = std::filesystem;

namespace {

// The output of `xdg-user-dir PICTURES`, run without a shell; empty when it
// cannot be run or says nothing.
std::string askXdgUserDir() {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the pipe's write end, and both original descriptors
    // are then closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    char program[] = "xdg-user-dir";
    char which[] = "PICTURES";
    char* argv[] = {program, which, nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own write end before reading, since read reports the end only
    // once every write end is closed.
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buf[512];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0 && out.size() < 4096) out.append(buf, static_cast<size_t>(n));
        // Waiting reaps the child, and output from a run that failed is discarded so that
        // picturesFolder falls back to its default.
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
    }
    close(fds[0]);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Local time to the second, so two pictures taken within one second get the same stamp; the
// numbering in savePicture separates them.
std::string stamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d_%H%M%S", &tm);
    return buf;
}

}  // namespace

// An unset and an empty HOME count the same. The result is empty when neither the tool nor HOME
// gives a folder, which savePicture reports as an error.
fs::path DesktopGallery::picturesFolder() {
    const char* homeEnv = std::getenv("HOME");
    const fs::path home = homeEnv && *homeEnv ? fs::path(homeEnv) : fs::path();
    const std::string xdg = askXdgUserDir();
    // xdg-user-dir answers the home folder itself when no Pictures folder is
    // configured; pictures do not belong loose in the home folder.
    if (!xdg.empty() && fs::path(xdg).is_absolute() && fs::path(xdg) != home) return fs::path(xdg);
    return home.empty() ? fs::path() : home / "Pictures";
}

GallerySaveResult DesktopGallery::savePicture(const Image& picture, const std::string& album) {
    GallerySaveResult r;
    try {
        if (picture.empty()) throw std::runtime_error("the picture is empty");
        // The album serves as one folder name and as the start of the file name, so it must be a
        // single path component.
        if (album.empty() || album.find('/') != std::string::npos || album == "." || album == "..")
            throw std::runtime_error("not an album name: \"" + album + "\"");
        const fs::path root = pictures_.empty() ? picturesFolder() : pictures_;
        if (root.empty()) throw std::runtime_error("there is no Pictures folder (HOME is not set)");
        const fs::path folder = root / album;
        fs::create_directories(folder);
        const std::string base = album + "_" + stamp();
        // The temporary file sits in the target folder because a hard link cannot cross file
        // systems. The process id keeps two running programs apart.
        const fs::path temp = folder / ("." + base + ".tmp" + std::to_string(getpid()));
        savePng(picture, temp);
        // The first try has no number, then come _2, _3 and so on up to _999.
        for (int n = 1; n < 1000; ++n) {
            const fs::path target = folder / (base + (n == 1 ? std::string() : "_" + std::to_string(n)) + ".png");
            // A hard link fails on an existing name instead of replacing it.
            if (link(temp.c_str(), target.c_str()) == 0) {
                // The file now has two names; removing the temporary one leaves the picture under
                // its final name.
                unlink(temp.c_str());
                r.ok = true;
                r.where = target.string();
                return r;
            }
            if (errno != EEXIST) {
                // errno is copied first because unlink may overwrite it.
                const int e = errno;
                unlink(temp.c_str());
                throw std::system_error(e, std::generic_category(), "cannot name " + target.string());
            }
        }
        unlink(temp.c_str());
        throw std::runtime_error("no free picture name in " + folder.string());
    } catch (const std::exception& e) {
        r.ok = false;
        r.error = e.what();
    }
    return r;
}

}  // namespace vk
