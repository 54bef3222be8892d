#include "platform/system/prefs.h"

#include <sqlite3.h>

#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/core/log.h"

namespace vk {

namespace {

constexpr int kSchemaVersion = 1;

bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// sqlite3 stores a NaN as NULL, so it could never be read back as set.
bool storable(std::string_view key, const PrefValue& value) {
    if (auto* f = std::get_if<float>(&value); f && std::isnan(*f)) {
        log::error("preferences: refused to set \"" + std::string(key) + "\" to NaN");
        return false;
    }
    return true;
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int prepared() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }
    void bindText(int i, std::string_view s) {
        sqlite3_bind_text64(stmt_, i, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    int step() { return sqlite3_step(stmt_); }
    std::string text(int col) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

std::string timeStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

}  // namespace

// ---------------------------------------------------------------- Preferences

int32_t Preferences::getInt(std::string_view key, int32_t fallback) const {
    auto v = lookup(key);
    if (!v) return fallback;
    if (auto* i = std::get_if<int32_t>(&*v)) return *i;
    if (auto* f = std::get_if<float>(&*v)) {
        if (std::isnan(*f)) return fallback;
        // Clamp in double: the int range's ends are not all floats.
        double t = std::trunc(static_cast<double>(*f));
        if (t <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
        if (t >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
        return static_cast<int32_t>(t);
    }
    return fallback;
}

float Preferences::getFloat(std::string_view key, float fallback) const {
    auto v = lookup(key);
    if (!v) return fallback;
    if (auto* f = std::get_if<float>(&*v)) return *f;
    if (auto* i = std::get_if<int32_t>(&*v)) return static_cast<float>(*i);
    return fallback;
}

std::string Preferences::getString(std::string_view key, std::string_view fallback) const {
    auto v = lookup(key);
    if (v)
        if (auto* s = std::get_if<std::string>(&*v)) return *s;
    return std::string(fallback);
}

// ---------------------------------------------------------- MemoryPreferences

std::optional<PrefValue> MemoryPreferences::lookup(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool MemoryPreferences::store(std::string_view key, const PrefValue& value) {
    if (!storable(key, value)) return false;
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), value);
    else
        it->second = value;
    return true;
}

bool MemoryPreferences::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    return true;
}

bool MemoryPreferences::deleteAll() {
    values_.clear();
    return true;
}

std::vector<std::string> MemoryPreferences::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (auto& [k, v] : values_) out.push_back(k);
    return out;
}

// ---------------------------------------------------------- SqlitePreferences

SqlitePreferences::SqlitePreferences(std::filesystem::path file, int busyTimeoutMs)
    : file_(std::move(file)), busyTimeoutMs_(busyTimeoutMs) {
    // Every process holding the store holds its lock file shared; only a
    // process that holds it alone may move a store aside, so a store another
    // process has open (or is opening) is never moved away under it.
    std::string lockName = file_.string() + ".lock";
    lockFd_ = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0)
        throw PreferencesError("preferences: cannot use " + file_.string() + " (its lock file " + lockName +
                               ": " + std::strerror(errno) + ")");
    if (!lock(LOCK_SH, busyTimeoutMs_)) {
        closeLock();
        throw PreferencesError("preferences: cannot use " + file_.string() +
                               " (another process is replacing it and did not finish in time)");
    }
    try {
        std::string why;
        if (tryOpen(why) == OpenResult::Ok) return;
        close();
        // Alone with the store, look again: another process may have replaced
        // it while the shared lock was given up for the exclusive one.
        if (!lock(LOCK_EX, 0)) {
            closeLock();
            throw PreferencesError("preferences: " + file_.string() + " could not be read (" + why +
                                   ") and another process has it open, so it is left as it is");
        }
        cache_.deleteAll();
        if (tryOpen(why) == OpenResult::Ok) {
            lock(LOCK_SH, busyTimeoutMs_);
            return;
        }
        close();
        moveAside();
        log::error("preferences: the store " + file_.string() + " could not be read (" + why +
                   "); it was moved aside to " + movedAside_.string() + " and a fresh store was started");
        cache_.deleteAll();
        if (tryOpen(why) != OpenResult::Ok) {
            close();
            throw PreferencesError("preferences: a fresh store at " + file_.string() +
                                   " could not be created: " + why);
        }
        lock(LOCK_SH, busyTimeoutMs_);
    } catch (...) {
        close();
        closeLock();
        throw;
    }
}

// flock with a time-out (0: one try). Converting between shared and
// exclusive is not atomic: the old lock may be gone when this fails.
bool SqlitePreferences::lock(int how, int timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::flock(lockFd_, how | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void SqlitePreferences::closeLock() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

SqlitePreferences::~SqlitePreferences() {
    close();
    closeLock();
}

void SqlitePreferences::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqlitePreferences::exec(const char* sql, std::string_view what) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        log::error("preferences: " + std::string(what) + " failed in " + file_.string() + ": " +
                   (err ? err : sqlite3_errstr(rc)));
        sqlite3_free(err);
        return false;
    }
    return true;
}

// Opens file_ and loads every value. Returns Broken (with the reason) when the
// file is damaged or is not our store; throws when it cannot be used for any
// other reason (permissions, locks, I/O), since moving such a file aside would
// throw away a good store.
SqlitePreferences::OpenResult SqlitePreferences::tryOpen(std::string& why) {
    auto fail = [&](int rc, const std::string& doing) -> OpenResult {
        std::string msg = doing + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        if (isDamage(rc)) {
            why = msg;
            return OpenResult::Broken;
        }
        close();
        throw PreferencesError("preferences: cannot use " + file_.string() + " (" + msg + ")");
    };

    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "open");
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs_);

    // The check and the creation of a new store happen in one write
    // transaction: of two processes opening a new store at once, one makes it
    // and the other waits (busy time-out) and then finds it made, instead of
    // failing to create it again or taking it half-made for damage. Nothing
    // is written to a file that turns out not to be ours, so it is moved
    // aside exactly as it was found.
    rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "starting the opening transaction");
    struct Rollback {
        sqlite3*& db;  // fail() may have closed it already
        bool done = false;
        ~Rollback() {
            if (!done && db) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    } rollback{db_};
    {
        Statement check(db_, "PRAGMA quick_check");
        if (check.prepared() != SQLITE_OK) return fail(check.prepared(), "integrity check");
        rc = check.step();
        if (rc != SQLITE_ROW) return fail(rc, "integrity check");
        std::string verdict = check.text(0);
        if (verdict != "ok") {
            why = "integrity check: " + verdict;
            return OpenResult::Broken;
        }
    }
    int version = 0;
    {
        Statement v(db_, "PRAGMA user_version");
        if (v.prepared() != SQLITE_OK) return fail(v.prepared(), "reading the schema version");
        rc = v.step();
        if (rc != SQLITE_ROW) return fail(rc, "reading the schema version");
        version = sqlite3_column_int(v.get(), 0);
    }
    int objects = 0;
    {
        Statement st(db_, "SELECT count(*) FROM sqlite_schema");
        if (st.prepared() != SQLITE_OK) return fail(st.prepared(), "reading the schema");
        rc = st.step();
        if (rc != SQLITE_ROW) return fail(rc, "reading the schema");
        objects = sqlite3_column_int(st.get(), 0);
    }

    if (version == 0 && objects == 0) {
        // A new (or empty) file: make it ours.
        rc = sqlite3_exec(db_,
                          "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                          "PRAGMA user_version = 1;",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "creating the store");
    } else if (version != kSchemaVersion) {
        why = "unknown schema version " + std::to_string(version);
        return OpenResult::Broken;
    } else {
        Statement cols(db_, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid");
        if (cols.prepared() != SQLITE_OK) return fail(cols.prepared(), "reading the schema");
        std::vector<std::string> names;
        while ((rc = cols.step()) == SQLITE_ROW) names.push_back(cols.text(0));
        if (rc != SQLITE_DONE) return fail(rc, "reading the schema");
        if (names != std::vector<std::string>{"key", "value"}) {
            why = "the table of values is missing or has other columns";
            return OpenResult::Broken;
        }
    }
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "committing the opening transaction");
    rollback.done = true;

    {
        // Returns the new mode, or the old one if it could not switch.
        // Another process switching at the same moment may keep this one
        // busy; the store is just as safe in the rollback journal meanwhile.
        Statement wal(db_, "PRAGMA journal_mode=WAL");
        if (wal.prepared() != SQLITE_OK) return fail(wal.prepared(), "switching to WAL");
        rc = wal.step();
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            log::warning("preferences: " + file_.string() + " is busy; not switched to WAL mode this time");
        else if (rc != SQLITE_ROW)
            return fail(rc, "switching to WAL");
        else if (wal.text(0) != "wal")
            log::warning("preferences: " + file_.string() + " is not in WAL mode");
    }
    if (!exec("PRAGMA synchronous=FULL", "setting synchronous mode")) {
        close();
        throw PreferencesError("preferences: cannot configure " + file_.string());
    }

    Statement all(db_, "SELECT key, value, typeof(value) FROM prefs");
    if (all.prepared() != SQLITE_OK) return fail(all.prepared(), "reading the values");
    while ((rc = all.step()) == SQLITE_ROW) {
        std::string key = all.text(0);
        std::string type = all.text(2);
        sqlite3_stmt* st = all.get();
        if (type == "integer") {
            sqlite3_int64 v = sqlite3_column_int64(st, 1);
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                cache_.store(key, PrefValue(static_cast<int32_t>(v)));
                continue;
            }
        } else if (type == "real") {
            double v = sqlite3_column_double(st, 1);
            cache_.store(key, PrefValue(static_cast<float>(v)));
            continue;
        } else if (type == "text") {
            cache_.store(key, PrefValue(all.text(1)));
            continue;
        }
        log::warning("preferences: ignored the unreadable value of \"" + key + "\" in " + file_.string());
    }
    if (rc != SQLITE_DONE) return fail(rc, "reading the values");
    return OpenResult::Ok;
}

void SqlitePreferences::moveAside() {
    namespace fs = std::filesystem;
    std::string base = file_.string() + ".broken-" + timeStamp();
    fs::path target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec) || fs::exists(target.string() + "-wal", ec); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(file_, target, ec);
    if (ec)
        throw PreferencesError("preferences: the damaged store " + file_.string() +
                               " could not be moved aside: " + ec.message());
    movedAside_ = target;
    // The WAL belongs to the damaged file: keep it beside it, under the name
    // SQLite looks for, so the copy can be inspected as it was.
    for (const char* suffix : {"-wal", "-journal"}) {
        fs::path side = file_.string() + suffix;
        if (fs::exists(side, ec)) {
            fs::rename(side, target.string() + suffix, ec);
            if (ec)
                throw PreferencesError("preferences: " + side.string() + " could not be moved aside: " +
                                       ec.message());
        }
    }
    fs::remove(file_.string() + "-shm", ec);  // derived from the WAL; rebuilt on open
}

std::optional<PrefValue> SqlitePreferences::lookup(std::string_view key) const { return cache_.lookup(key); }

bool SqlitePreferences::store(std::string_view key, const PrefValue& value) {
    if (!storable(key, value)) return false;
    Statement st(db_,
                 "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    int rc = st.prepared();
    if (rc == SQLITE_OK) {
        st.bindText(1, key);
        if (auto* i = std::get_if<int32_t>(&value))
            sqlite3_bind_int64(st.get(), 2, *i);
        else if (auto* f = std::get_if<float>(&value))
            sqlite3_bind_double(st.get(), 2, static_cast<double>(*f));
        else
            st.bindText(2, std::get<std::string>(value));
        rc = st.step();
    }
    if (rc != SQLITE_DONE) {
        log::error("preferences: could not set \"" + std::string(key) + "\" in " + file_.string() + ": " +
                   sqlite3_errmsg(db_));
        return false;
    }
    cache_.store(key, value);
    return true;
}

bool SqlitePreferences::deleteKey(std::string_view key) {
    Statement st(db_, "DELETE FROM prefs WHERE key = ?1");
    int rc = st.prepared();
    if (rc == SQLITE_OK) {
        st.bindText(1, key);
        rc = st.step();
    }
    if (rc != SQLITE_DONE) {
        log::error("preferences: could not delete \"" + std::string(key) + "\" in " + file_.string() + ": " +
                   sqlite3_errmsg(db_));
        return false;
    }
    cache_.deleteKey(key);
    return true;
}

bool SqlitePreferences::deleteAll() {
    if (!exec("DELETE FROM prefs", "deleting every value")) return false;
    cache_.deleteAll();
    return true;
}

std::vector<std::string> SqlitePreferences::keys() const { return cache_.keys(); }

std::shared_ptr<Preferences> openPreferences(const std::filesystem::path& dataFolder) {
    std::error_code ec;
    std::filesystem::create_directories(dataFolder, ec);
    if (ec) {
        log::error("preferences: cannot create the data folder " + dataFolder.string() + " (" + ec.message() +
                   "); settings will not be kept");
        return std::make_shared<MemoryPreferences>();
    }
    try {
        return std::make_shared<SqlitePreferences>(dataFolder / "prefs.sqlite");
    } catch (const PreferencesError& e) {
        log::error(std::string(e.what()) + "; settings will not be kept");
        return std::make_shared<MemoryPreferences>();
    }
}

}  // namespace vk
