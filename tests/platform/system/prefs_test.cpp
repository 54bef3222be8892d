/*
 * Runs one set of behaviour tests against the memory store and the SQLite store through the
 * Preferences interface, then tests what only a store on disk can meet: damage, locks, a killed
 * writer and a second process. StoreTest picks the store from its bool parameter, and its reopen
 * closes and opens the file again so that later reads come from disk. The damage tests build a bad
 * file, open it and compare the file moved aside with bytes saved beforehand. The process tests
 * compare what children reported over pipes with what a fresh store reads after they have ended.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>

#include "platform/core/log.h"
#include "platform/system/prefs.h"
#include "scratch_folder.h"

namespace vk {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

// Runs SQL on a database file with a plain connection, to build stores the
// way another program (or damage) would leave them.
void rawSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    // Checked only after the close, so a failed statement does not leave the connection open. The
    // macro returns from rawSql alone; the caller has to look for the failure itself.
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// The same behaviour is asked of both stores.
class StoreTest : public ::testing::TestWithParam<bool> {
protected:
    // Declared before prefs and so destroyed after it: the store closes its file before the folder
    // is removed.
    ScratchFolder dir;
    std::unique_ptr<Preferences> prefs;
    void SetUp() override { reopen(); }
    // A memory store has no file to reopen: it stays as it is.
    void reopen() {
        if (GetParam()) {
            // The old store has to go first. With the assignment alone, the new store would be
            // built while the old one still had the file open.
            prefs.reset();
            prefs = std::make_unique<SqlitePreferences>(dir / "prefs.sqlite");
        } else if (!prefs) {
            prefs = std::make_unique<MemoryPreferences>();
        }
    }
};

TEST_P(StoreTest, MissingKeysReadAsDefaults) {
    EXPECT_FALSE(prefs->hasKey("nothing"));
    EXPECT_EQ(prefs->getInt("nothing"), 0);
    EXPECT_EQ(prefs->getFloat("nothing"), 0.0f);
    EXPECT_EQ(prefs->getString("nothing"), "");
    EXPECT_EQ(prefs->getInt("nothing", 7), 7);
    EXPECT_EQ(prefs->getFloat("nothing", 0.5f), 0.5f);
    EXPECT_EQ(prefs->getString("nothing", "x"), "x");
}

TEST_P(StoreTest, ValuesKeepTheirTypeAndConvertBetweenNumbers) {
    ASSERT_TRUE(prefs->setInt("i", -42));
    ASSERT_TRUE(prefs->setFloat("f", 2.75f));
    ASSERT_TRUE(prefs->setFloat("neg", -2.75f));
    ASSERT_TRUE(prefs->setFloat("huge", 1e20f));
    ASSERT_TRUE(prefs->setString("s", "12"));

    // The getters below are given 9, 9.0f and "d" as fallbacks, so a row holding one of these
    // expects no conversion. "s" holds the text "12" and still reads as 9, not 12.
    struct Row {
        const char* key;
        int32_t asInt;
        float asFloat;
        const char* asString;
    };
    // -2.75 has to become -2, where rounding down would give -3. 1e20 lies beyond int32_t, where a
    // plain cast is undefined, so the largest int32_t is expected.
    const Row rows[] = {
        {"i", -42, -42.0f, "d"},      // an integer reads as the same float
        {"f", 2, 2.75f, "d"},         // a float reads truncated toward zero
        {"neg", -2, -2.75f, "d"},
        {"huge", std::numeric_limits<int32_t>::max(), 1e20f, "d"},  // clamped
        {"s", 9, 9.0f, "12"},         // text is not read as a number
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_TRUE(prefs->hasKey(r.key));
        EXPECT_EQ(prefs->getInt(r.key, 9), r.asInt);
        EXPECT_EQ(prefs->getFloat(r.key, 9.0f), r.asFloat);
        EXPECT_EQ(prefs->getString(r.key, "d"), r.asString);
    }
    EXPECT_TRUE(std::holds_alternative<int32_t>(*prefs->lookup("i")));
    EXPECT_TRUE(std::holds_alternative<float>(*prefs->lookup("f")));
}

TEST_P(StoreTest, SettingReplacesValueAndType) {
    prefs->setInt("k", 5);
    prefs->setString("k", "five");
    // The old 5 must not show through: text has no integer reading, so the default 0 comes back.
    EXPECT_EQ(prefs->getInt("k"), 0);
    EXPECT_EQ(prefs->getString("k"), "five");
    prefs->setFloat("k", 0.7f);
    reopen();
    EXPECT_EQ(prefs->getFloat("k"), 0.7f);  // exact, not a rounded double
    EXPECT_EQ(prefs->keys(), std::vector<std::string>{"k"});
}

TEST_P(StoreTest, DeleteKeyAndDeleteAll) {
    prefs->setInt("a", 1);
    prefs->setInt("b", 2);
    prefs->setString("c", "3");
    EXPECT_TRUE(prefs->deleteKey("a"));
    // Deleting a missing key counts as success, unlike DataFiles::remove, which returns false for
    // a missing path.
    EXPECT_TRUE(prefs->deleteKey("not there"));
    reopen();
    EXPECT_FALSE(prefs->hasKey("a"));
    EXPECT_EQ(prefs->getInt("b"), 2);
    EXPECT_TRUE(prefs->deleteAll());
    reopen();
    EXPECT_TRUE(prefs->keys().empty());
    EXPECT_FALSE(prefs->hasKey("c"));
}

TEST_P(StoreTest, NaNIsRefusedAndThePreviousValueStays) {
    LogCapture log;
    prefs->setFloat("f", 1.5f);
    // The refused set must leave 1.5 in place, which the read after reopen confirms. Infinity is
    // accepted and is clamped when read as an integer.
    EXPECT_FALSE(prefs->setFloat("f", std::nanf("")));
    EXPECT_TRUE(log.contains("NaN"));
    EXPECT_TRUE(prefs->setFloat("inf", std::numeric_limits<float>::infinity()));
    reopen();
    EXPECT_EQ(prefs->getFloat("f"), 1.5f);
    EXPECT_EQ(prefs->getFloat("inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(prefs->getInt("inf"), std::numeric_limits<int32_t>::max());
}

TEST_P(StoreTest, KeysAndTextsAreStoredVerbatim) {
    // Keys are plain data, so quotes and SQL in them must have no effect. The length 10 keeps the
    // zero byte and the text after it, and the empty key is valid too.
    const std::string tricky[] = {"x'); DROP TABLE prefs; --", "Selected\"City", "ümlaut ✓",
                                  std::string("nul\0inside", 10), ""};
    for (auto& k : tricky) ASSERT_TRUE(prefs->setString(k, k + "|value"));
    reopen();
    for (auto& k : tricky) EXPECT_EQ(prefs->getString(k), k + "|value");
    EXPECT_EQ(prefs->keys().size(), std::size(tricky));
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sqlite" : "Memory"; });

// ------------------------------------------------------------ damaged stores

struct Damage {
    const char* name;
    // Leaves a file at the given path that the store must not accept. ASSERT macros in it end only
    // this function, so the test loop checks for a fatal failure after the call.
    std::function<void(const fs::path&)> make;
};

std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SqlitePreferences, DamagedStoresAreMovedAsideAndReplaced) {
    // The cases differ in how deep a check must go. Text and junk lack a database header; the next
    // three are well-formed SQLite databases with the wrong table, version or columns; the last
    // two start as real stores and then lose or change bytes.
    const Damage cases[] = {
        {"text file", [](const fs::path& f) { test::writeFileText(f, "these are not the settings\n"); }},
        {"random bytes",
         [](const fs::path& f) {
             std::string junk(9000, '\0');
             for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919 + 13) % 251);
             test::writeFileText(f, junk);
         }},
        {"other program's database",
         [](const fs::path& f) { rawSql(f, "CREATE TABLE scores(name TEXT, points INTEGER);"); }},
        {"newer schema version",
         [](const fs::path& f) {
             rawSql(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL); PRAGMA user_version=7;");
         }},
        {"table with other columns",
         [](const fs::path& f) { rawSql(f, "CREATE TABLE prefs(name TEXT, kind INT, v); PRAGMA user_version=1;"); }},
        {"truncated database",
         [](const fs::path& f) {
             {
                 // The inner scope closes the store before its file is read back as bytes. 400
                 // values of 200 characters make at least 80000 bytes, well above the size
                 // asserted below.
                 SqlitePreferences p(f);
                 for (int i = 0; i < 400; ++i) p.setString("key" + std::to_string(i), std::string(200, 'v'));
             }
             std::string bytes = test::readFileText(f);
             ASSERT_GT(bytes.size(), 8192u);
             // The extra 100 puts the cut inside a page: a file of 25 pages of 4096 bytes, 102400
             // in all, is cut to 51300, which is 12 pages and 2148 bytes.
             test::writeFileText(f, bytes.substr(0, bytes.size() / 2 + 100));
         }},
        {"overwritten page",
         [](const fs::path& f) {
             {
                 SqlitePreferences p(f);
                 for (int i = 0; i < 400; ++i) p.setString("key" + std::to_string(i), std::string(200, 'v'));
             }
             std::string bytes = test::readFileText(f);
             // Changes only bytes 8192 to 12287, the third block of 4096, and leaves the database
             // header whole, so a look at the start of the file would not find the damage.
             for (size_t i = 4096 * 2; i < 4096 * 3; ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
             test::writeFileText(f, bytes);
         }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        fs::path file = dir / "prefs.sqlite";
        c.make(file);
        if (::testing::Test::HasFatalFailure()) return;
        std::string original = test::readFileText(file);

        // Starts after make, whose own stores might log, so that the single error counted below
        // belongs to this open.
        LogCapture log;
        {
            SqlitePreferences p(file);
            ASSERT_FALSE(p.movedAside().empty());
            EXPECT_EQ(log.count(LogLevel::Error), 1u);
            EXPECT_TRUE(log.contains("could not be read"));
            EXPECT_TRUE(log.contains(p.movedAside().string()));
            EXPECT_EQ(p.movedAside().parent_path(), dir.path());
            EXPECT_EQ(p.movedAside().filename().string().rfind("prefs.sqlite.broken-", 0), 0u);
            // Moved as found, byte for byte.
            EXPECT_EQ(test::readFileText(p.movedAside()), original);
            EXPECT_TRUE(p.keys().empty());
            EXPECT_TRUE(p.setInt("fresh", 1));
        }
        log.clear();
        // The replacement must be a sound store: a second open moves nothing and reads the value
        // set before.
        SqlitePreferences again(file);
        EXPECT_TRUE(again.movedAside().empty());
        EXPECT_EQ(log.count(LogLevel::Error), 0u);
        EXPECT_EQ(again.getInt("fresh"), 1);
    }
}

TEST(SqlitePreferences, SecondDamageInTheSameSecondGetsItsOwnName) {
    ScratchFolder dir;
    fs::path file = dir / "prefs.sqlite";
    LogCapture log;
    test::writeFileText(file, "first");
    // The temporary store is destroyed at the end of this statement, so the file is closed before
    // it is removed and damaged again.
    fs::path first = SqlitePreferences(file).movedAside();
    fs::remove(file);
    test::writeFileText(file, "second");
    fs::path second = SqlitePreferences(file).movedAside();
    EXPECT_NE(first, second);
    EXPECT_EQ(test::readFileText(first), "first");
    EXPECT_EQ(test::readFileText(second), "second");
}

TEST(SqlitePreferences, ALockedStoreIsNotMovedAside) {
    ScratchFolder dir;
    fs::path file = dir / "prefs.sqlite";
    { SqlitePreferences(file).setInt("kept", 3); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // A lock is not damage, so this has to throw: moving the file aside would take it from under
    // the connection that holds it.
    EXPECT_THROW(SqlitePreferences(file, 50), PreferencesError);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    // In exclusive locking mode SQLite keeps its lock past the COMMIT until the connection closes,
    // so this has to come before the next open.
    sqlite3_close(other);
    for (auto& name : filesIn(dir.path())) EXPECT_EQ(name.find("broken"), std::string::npos) << name;
    SqlitePreferences p(file);
    EXPECT_TRUE(p.movedAside().empty());
    EXPECT_EQ(p.getInt("kept"), 3);
}

TEST(SqlitePreferences, UnusableFolderFallsBackToMemoryWithAnError) {
    ScratchFolder dir;
    test::writeFileText(dir / "plain-file", "x");
    LogCapture log;
    // A regular file where a folder is needed makes creation fail for any user, root included,
    // which permission bits would not.
    auto prefs = openPreferences(dir / "plain-file" / "velkira");
    ASSERT_NE(prefs, nullptr);
    EXPECT_NE(dynamic_cast<MemoryPreferences*>(prefs.get()), nullptr);
    EXPECT_TRUE(log.contains("will not be kept"));
    EXPECT_TRUE(prefs->setInt("still", 1));
    EXPECT_EQ(prefs->getInt("still"), 1);
}

TEST(SqlitePreferences, OpenPreferencesCreatesTheFolderAndFile) {
    ScratchFolder dir;
    auto prefs = openPreferences(dir / "a" / "velkira");
    ASSERT_NE(dynamic_cast<SqlitePreferences*>(prefs.get()), nullptr);
    prefs->setString("x", "y");
    EXPECT_TRUE(fs::exists(dir / "a/velkira/prefs.sqlite"));
}

// ------------------------------------------------------------- durability

// A child sets values as fast as it can and reports each one through a pipe
// once its set has returned; the parent kills it at some point. Every value
// reported must be there afterwards, and the store must open cleanly.
TEST(SqlitePreferences, KilledWriterLosesNoValueThatWasSet) {
    ScratchFolder dir;
    fs::path file = dir / "prefs.sqlite";
    std::map<int, int> expected;  // index -> last reported round
    int lastReported = -1;
    const int killAfter[] = {1, 37, 150};
    for (int round = 0; round < 3; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            try {
                SqlitePreferences p(file);
                for (int i = 0;; ++i) {
                    // Values differ between rounds, so one left from an earlier round cannot pass
                    // for a new one: round 2, index 5 gives 200005.
                    int32_t v = round * 100000 + i;
                    // The three divisors spread the keys differently: index 100 writes int3,
                    // float11 and text17. "last" is set after them, so its value shows that the
                    // other three sets of that index had succeeded.
                    bool ok = p.setInt("int" + std::to_string(i % 97), v) &&
                              p.setFloat("float" + std::to_string(i % 89), static_cast<float>(v) + 0.5f) &&
                              p.setString("text" + std::to_string(i % 83), "value " + std::to_string(v)) &&
                              p.setInt("last", v);
                    if (!ok) _exit(3);
                    if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
                }
            } catch (...) {
                _exit(5);
            }
        }
        close(fds[1]);
        int got = 0, i = -1;
        while (got < killAfter[round] && read(fds[0], &i, sizeof i) == sizeof i) ++got;
        ASSERT_EQ(got, killAfter[round]) << "writer died early";
        kill(pid, SIGKILL);
        while (read(fds[0], &i, sizeof i) == sizeof i) {}  // reports already in the pipe count too
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
        lastReported = i;

        LogCapture log;
        SqlitePreferences p(file);
        // A kill in the middle of a write is not damage: the next open must cope without moving
        // the file or logging an error.
        EXPECT_TRUE(p.movedAside().empty());
        EXPECT_EQ(log.count(LogLevel::Error), 0u);
        int32_t last = round * 100000 + lastReported;
        // The kill may land after a set but before its report: one more is fine.
        EXPECT_GE(p.getInt("last"), last);
        EXPECT_LE(p.getInt("last"), last + 1);
        // Index lastReported + 1 may be partly written, so a key is checked only if its next write
        // lies beyond that. With lastReported at 149, k starts at 69, and text69 is next written
        // at 152, past 150. The window of 80 stays below the smallest divisor, 83; in a wider one
        // the conditions would have to skip overwritten keys.
        for (int k = std::max(0, lastReported - 80); k <= lastReported; ++k) {
            int32_t v = round * 100000 + k;
            // Only the newest writer of each key can be checked exactly.
            if (k + 97 > lastReported + 1) {
                EXPECT_EQ(p.getInt("int" + std::to_string(k % 97)), v) << k;
            }
            if (k + 89 > lastReported + 1) {
                EXPECT_EQ(p.getFloat("float" + std::to_string(k % 89)), static_cast<float>(v) + 0.5f) << k;
            }
            if (k + 83 > lastReported + 1) {
                EXPECT_EQ(p.getString("text" + std::to_string(k % 83)), "value " + std::to_string(v)) << k;
            }
        }
    }
}


// ------------------------------------------------------------- two processes

// Two real processes (a second game started beside the first, or a tool)
// open one fresh data folder at the same moment, many times over. Neither
// may run without its settings, neither may move the other's store aside,
// and every value either reported set must be there afterwards.
TEST(SqlitePreferences, TwoProcessesOpeningOneNewStoreLoseNothing) {
    const std::string helper = std::string(VELKIRA_TEST_HELPERS) + "/velkira-test-prefs-writer";
    ASSERT_TRUE(fs::exists(helper)) << helper;
    // Whether the two opens collide depends on timing, so one trial proves little; the counters
    // add up over all trials and are checked at the end.
    const int trials = 200, values = 4;
    int ranWithout = 0, movedAside = 0, failedSets = 0, lost = 0;
    for (int trial = 0; trial < trials; ++trial) {
        ScratchFolder dir;
        fs::path data = dir / "data";
        struct Writer {
            pid_t pid = -1;
            int go = -1, out = -1;
        } writers[2];
        for (int w = 0; w < 2; ++w) {
            int in[2], out[2];
            ASSERT_EQ(pipe(in), 0);
            ASSERT_EQ(pipe(out), 0);
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // The helper gets its start signal on standard input and reports on standard
                // output, as these two descriptors stay open across execl.
                dup2(in[0], 0);
                dup2(out[1], 1);
                close(in[0]), close(in[1]), close(out[0]), close(out[1]);
                std::string tag = w == 0 ? "a" : "b";
                execl(helper.c_str(), helper.c_str(), data.c_str(), tag.c_str(), std::to_string(values).c_str(),
                      static_cast<char*>(nullptr));
                _exit(127);
            }
            close(in[0]);
            // The reading loop ends once no write end is left, so the parent must give up its own.
            close(out[1]);
            writers[w] = {pid, in[1], out[0]};
        }
        // Signalling inside the loop above would give the first writer a head start; this way both
        // processes exist before either may open the store.
        for (auto& w : writers) {  // both are waiting: go
            ASSERT_EQ(write(w.go, "g", 1), 1);
            close(w.go);
        }
        std::map<std::string, int> reported;
        for (auto& w : writers) {
            std::string text;
            char buf[256];
            ssize_t n;
            while ((n = read(w.out, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
            close(w.out);
            int status = 0;
            ASSERT_EQ(waitpid(w.pid, &status, 0), w.pid);
            ASSERT_TRUE(WIFEXITED(status));
            int code = WEXITSTATUS(status);
            ASSERT_NE(code, 127) << "could not start " << helper;
            ranWithout += code == 2;
            movedAside += code == 3;
            failedSets += code == 4;
            char key[64];
            int value = 0, used = 0;
            // %n stores how many characters were used and does not count as a conversion, so p
            // moves on line by line: "set a1 7" with its line end moves it by 9. %63s leaves room
            // in key for the terminating zero.
            for (const char* p = text.c_str(); std::sscanf(p, "set %63s %d\n%n", key, &value, &used) == 2; p += used)
                reported[key] = value;
        }
        for (auto& name : filesIn(data)) {
            EXPECT_EQ(name.find("broken"), std::string::npos) << "trial " << trial << ": " << name;
            movedAside += name.find("broken") != std::string::npos;
        }
        SqlitePreferences after(data / "prefs.sqlite");
        for (auto& [key, value] : reported)
            if (!after.hasKey(key) || after.getInt(key) != value) ++lost;
    }
    EXPECT_EQ(ranWithout, 0) << "of " << trials << " trials";
    EXPECT_EQ(movedAside, 0);
    EXPECT_EQ(failedSets, 0);
    EXPECT_EQ(lost, 0);
}

// A store that another process holds is never moved aside, even when this
// process cannot read it; the holder keeps every value it set.
TEST(SqlitePreferences, AStoreAnotherProcessHoldsIsNeverMovedAside) {
    ScratchFolder dir;
    fs::path file = dir / "prefs.sqlite";
    auto holder = std::make_unique<SqlitePreferences>(file);
    ASSERT_TRUE(holder->setInt("kept", 5));
    // What a reader that judged the file damaged would meet: simulate it by
    // a file this process cannot take for a store, opened beside the holder.
    fs::path other = dir / "other.sqlite";
    test::writeFileText(other, "not a store");
    // A flock lock belongs to the open file description, so this one can stand for another process
    // although it is taken in the same one. The name has to match the store's lock file, its path
    // with .lock added.
    int fd = ::open((other.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);  // "another process" holds it
    LogCapture log;
    // The content alone would lead to a move, as the last open of this file shows; the shared lock
    // must turn that into an exception.
    EXPECT_THROW(SqlitePreferences(other, 50), PreferencesError);
    for (auto& name : filesIn(dir.path())) EXPECT_EQ(name.find("broken"), std::string::npos) << name;
    EXPECT_EQ(test::readFileText(other), "not a store");
    ::close(fd);
    // Once nobody holds it, the damaged file is moved aside as before.
    SqlitePreferences alone(other);
    EXPECT_FALSE(alone.movedAside().empty());
    EXPECT_EQ(holder->getInt("kept"), 5);
    // Closed first, so the value read next comes from the file.
    holder.reset();
    EXPECT_EQ(SqlitePreferences(file).getInt("kept"), 5);
}

}  // namespace
}  // namespace vk
