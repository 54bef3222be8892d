/*
 * Tests the path rules, file operations and crash behaviour of DataFiles on a real folder on disk,
 * and the choice of the user data folder. The DataFiles tests work inside a ScratchFolder and
 * check the result through the class itself and, where leftovers matter, through rawNames, which
 * bypasses it. The killed-writer test forks children that share the folder and report over a pipe.
 * The last test changes environment variables of the whole process and puts them back before it
 * returns.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/system/files.h"
#include "scratch_folder.h"

namespace vk {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

// Reads the directory itself instead of asking DataFiles, so temporary files that list leaves out
// still show up. Directory order is unspecified, hence the sort before whole vectors are compared.
std::vector<std::string> rawNames(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SafePath, UnsafePathsAreRefused) {
    // Each row pairs a text with a fragment its error message must contain, so a refusal for the
    // wrong reason fails too. The row with an embedded zero needs its length of 5: as a plain C
    // string it would end at "nul", an ordinary name.
    const std::pair<std::string, const char*> rows[] = {
        {"..", "not allowed"},
        {"assets/../../etc", "not allowed"},
        {"assets/..", "not allowed"},
        {".", "not allowed"},
        {"./assets", "not allowed"},
        {"/etc/passwd", "absolute"},
        {"/", "absolute"},
        {"", "empty path"},
        {"assets//x", "empty part"},
        {"assets/", "empty part"},
        {"a\\..\\b", "backslash"},
        {"assets\\x", "backslash"},
        {"a\nb", "control character"},
        {"tab\there", "control character"},
        {"del\x7f", "control character"},
        {std::string("nul\0x", 5), "control character"},
        {"\x1b[31m", "control character"},
    };
    for (auto& [text, why] : rows) {
        SCOPED_TRACE(text);
        try {
            SafePath p(text);
            ADD_FAILURE() << "accepted as " << p.text();
        } catch (const UnsafePathError& e) {
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
    }
    // Added one at a time, a part may not hold a separator either.
    EXPECT_THROW(SafePath("assets") / "a/b", UnsafePathError);
    EXPECT_THROW(SafePath("assets") / "..", UnsafePathError);
    EXPECT_THROW(SafePath("assets") / "", UnsafePathError);
}

TEST(SafePath, OrdinaryNamesAreKept) {
    // Only a part that is exactly "." or ".." is special; "..." and "..x" merely begin with dots
    // and stay as they are.
    const char* rows[] = {"assets", "assets/Chennai/engine_01.assetBundles", "...", "..x", ".hidden",
                          "name with blanks", "ümlaut", "a:b", "-dash"};
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SafePath(text).text(), text);
    }
    EXPECT_EQ((SafePath("assets") / "routes" / "x.assetBundles").text(), "assets/routes/x.assetBundles");
    EXPECT_EQ(SafePath("a/b/c").parent().text(), "a/b");
    EXPECT_TRUE(SafePath().isRoot());
}

TEST(DataFiles, EveryOperationRefusesUnsafePathsAndTouchesNothing) {
    ScratchFolder dir;
    DataFiles files(dir / "data");
    // Makes the data folder first, so the checks at the end have a known state: one entry in the
    // scratch folder and none inside it.
    files.createFolder({});
    const std::string bad[] = {"../escape", "/tmp/escape", "a//b", "a\\b", "x\ny"};
    for (auto& p : bad) {
        SCOPED_TRACE(p);
        EXPECT_THROW(files.exists(p), UnsafePathError);
        EXPECT_THROW(files.writeAll(p, "x"), UnsafePathError);
        EXPECT_THROW(files.createFolder(p), UnsafePathError);
        EXPECT_THROW(files.remove(p), UnsafePathError);
        EXPECT_THROW(files.readAll(p), UnsafePathError);
        EXPECT_THROW(files.list(p), UnsafePathError);
    }
    // The root is a valid path for other operations, but removing it would delete the whole data
    // folder.
    EXPECT_THROW(files.remove(SafePath()), UnsafePathError);
    EXPECT_EQ(rawNames(dir.path()), std::vector<std::string>{"data"});
    EXPECT_TRUE(rawNames(dir / "data").empty());
}

TEST(DataFiles, CreateWriteReadListAndDelete) {
    ScratchFolder dir;
    DataFiles files(dir / "data");
    EXPECT_FALSE(files.exists("assets"));
    files.createFolder("assets/Chennai/engines");  // every missing level, the data folder too
    files.createFolder("assets/Chennai/engines");  // already there: fine
    EXPECT_TRUE(files.isFolder("assets/Chennai"));

    const std::string path = "assets/Chennai/engines/wap.assetBundles";
    std::vector<uint8_t> bytes(70000);
    // As 31 is odd, the pattern runs through all 256 byte values, zeros and line ends included:
    // index 9 gives 279, stored as 23.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31);
    files.writeAll(path, bytes);
    EXPECT_TRUE(files.exists(path));
    EXPECT_FALSE(files.isFolder(path));
    EXPECT_EQ(files.readAll(path), bytes);
    EXPECT_EQ(files.fullPath(path), dir / "data/assets/Chennai/engines/wap.assetBundles");

    files.writeAll(path, "short");  // replaces, not overlays
    EXPECT_EQ(files.readAll(path), (std::vector<uint8_t>{'s', 'h', 'o', 'r', 't'}));
    files.writeAll("assets/empty", "");
    EXPECT_TRUE(files.readAll("assets/empty").empty());

    EXPECT_EQ(files.list("assets"), (std::vector<std::string>{"Chennai", "empty"}));
    EXPECT_EQ(files.list(), std::vector<std::string>{"assets"});

    EXPECT_TRUE(files.remove(path));
    EXPECT_FALSE(files.exists(path));
    EXPECT_FALSE(files.remove(path));
    EXPECT_TRUE(files.remove("assets"));  // a folder goes with everything in it
    EXPECT_FALSE(files.exists("assets"));
    EXPECT_TRUE(files.list().empty());
}

TEST(DataFiles, FailuresAreClearErrors) {
    ScratchFolder dir;
    DataFiles files(dir.path());
    EXPECT_THROW(files.writeAll("missing/file", "x"), FileError);  // no folder made on the way
    EXPECT_FALSE(files.exists("missing"));
    EXPECT_THROW(files.readAll("nothing"), FileError);
    EXPECT_THROW(files.list("nothing"), FileError);
    files.createFolder("folder");
    EXPECT_THROW(files.writeAll("folder", "x"), FileError);
    EXPECT_THROW(files.readAll("folder"), FileError);
    files.writeAll("file", "x");
    EXPECT_THROW(files.createFolder("file/below"), FileError);
    // That this throws is checked above; here the message must hold the full path on disk, not
    // just the relative name.
    try {
        files.readAll("nothing");
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "nothing").string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(rawNames(dir.path()), (std::vector<std::string>{"file", "folder"}));  // no temporary left
}

// A child rewrites a big file over and over, alternating two contents, and is
// killed at some moment; the file must hold one of them whole. The contents are
// made before the loop so that the child spends its time writing.
TEST(DataFiles, KilledWriterLeavesOldOrNewBytesNeverAPart) {
    ScratchFolder dir;
    DataFiles files(dir.path());
    files.createFolder("assets");
    const SafePath target = "assets/big.assetBundles";
    const std::vector<uint8_t> contents[2] = {std::vector<uint8_t>(4 << 20, 0xAA),
                                              std::vector<uint8_t>(4 << 20, 0x55)};
    files.writeAll(target, contents[0]);

    // last is the generation known to be in the file. Starting the next child at last + 1 makes
    // its first write the other content: after generation 7 with contents[1] comes generation 8
    // with contents[0].
    uint64_t last = 0;  // generation g holds contents[g % 2]
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const uint64_t first = last + 1;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            // No exception may leave this block: unwinding in the child would run the
            // ScratchFolder destructor and delete the folder the parent still uses.
            try {
                for (uint64_t g = first;; ++g) {
                    // Each write is reported before the next one starts, so the file can be at
                    // most one generation ahead of the reports.
                    files.writeAll(target, contents[g % 2]);
                    if (write(fds[1], &g, sizeof g) != sizeof g) _exit(4);
                }
            } catch (...) {
                _exit(5);
            }
        }
        // If the parent kept its own write end open, the draining loop below would never see the
        // end of the pipe.
        close(fds[1]);
        // Round 0 kills without waiting, so perhaps nothing is reported; g then stands for the
        // content from before the fork.
        uint64_t g = first - 1;
        if (round > 0) {
            // Let it get going, then kill it a little later each round.
            ASSERT_EQ(read(fds[0], &g, sizeof g), static_cast<ssize_t>(sizeof g));
            usleep(static_cast<useconds_t>(round * 700));
        }
        kill(pid, SIGKILL);
        // Takes in reports still in the pipe. At its end read returns 0 and leaves g at the last
        // full report.
        while (read(fds[0], &g, sizeof g) == sizeof g) {}
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A child that ended by itself has failed: 4 means a report could not be sent, 5 an
        // exception.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);

        std::vector<uint8_t> got = files.readAll(target);
        // The last reported generation, or the next one if it was renamed
        // before its report was sent.
        if (got == contents[g % 2]) {
            last = g;
        } else {
            ASSERT_EQ(got.size(), contents[0].size()) << "a part of a file under the final name";
            ASSERT_TRUE(got == contents[(g + 1) % 2]) << "mixed bytes under the final name";
            last = g + 1;
        }
        // A killed writer may leave a temporary file here, which list must not show.
        EXPECT_EQ(files.list("assets"), std::vector<std::string>{"big.assetBundles"});
    }
    // The dead writers' temporary files go at the next write in that folder.
    files.writeAll("assets/other", "x");
    EXPECT_EQ(rawNames(dir / "assets"), (std::vector<std::string>{"big.assetBundles", "other"}));
}

TEST(DataFiles, UserDataFolder) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied at once, since the setenv calls below may invalidate what getenv returned. Afterwards
    // the pointers serve only to tell unset from empty.
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    EXPECT_EQ(userDataFolder("/chosen/dir"), fs::path("/chosen/dir"));
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(userDataFolder(), fs::path("/xdg/data/velkira"));
    setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
    setenv("HOME", "/home/driver", 1);
    EXPECT_EQ(userDataFolder(), fs::path("/home/driver/.local/share/velkira"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(userDataFolder(), fs::path("/home/driver/.local/share/velkira"));

    // XDG_DATA_HOME is already unset here, so only HOME needs an else branch.
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
}  // namespace vk
