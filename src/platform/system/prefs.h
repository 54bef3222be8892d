#pragma once
// The key-value preference store: every setting and every bit of progress the
// game keeps lives here, as integer, float or text values under string keys.
//
// Values keep the type they were set with. Reading a key:
//   - a missing key gives the default (0, 0.0f or "" unless one is passed);
//   - an integer read as a float gives the same number as a float;
//   - a float read as an integer gives it truncated toward zero, clamped to the
//     int range (NaN gives the default);
//   - text is never read as a number nor a number as text: such a read gives
//     the default, as a missing key would.
// Setting a key replaces its value and its type.
//
// SqlitePreferences commits each set before returning, so a killed process
// loses no value that was set before it died. Install one on the World with
// world.setService<vk::Preferences>(vk::openPreferences(folder)).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace vk {

// The store could not be used at all (for example the folder is read-only or
// another program holds the database locked). A damaged store is not this
// error: it is moved aside and replaced (see SqlitePreferences).
class PreferencesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using PrefValue = std::variant<int32_t, float, std::string>;

class Preferences {
public:
    virtual ~Preferences() = default;

    bool hasKey(std::string_view key) const { return lookup(key).has_value(); }
    int32_t getInt(std::string_view key, int32_t fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    // The stored value with its type, or nothing for a missing key.
    virtual std::optional<PrefValue> lookup(std::string_view key) const = 0;

    // Each returns false (and logs an error) when the value could not be kept;
    // the previous value then stays in place.
    bool setInt(std::string_view key, int32_t value) { return store(key, PrefValue(value)); }
    bool setFloat(std::string_view key, float value) { return store(key, PrefValue(value)); }
    bool setString(std::string_view key, std::string_view value) {
        return store(key, PrefValue(std::string(value)));
    }
    virtual bool store(std::string_view key, const PrefValue& value) = 0;
    // Deleting a missing key is not an error.
    virtual bool deleteKey(std::string_view key) = 0;
    virtual bool deleteAll() = 0;
    // Every key, in byte order; for debug panels and tests.
    virtual std::vector<std::string> keys() const = 0;
};

// Kept in memory only; for tests, and the fall-back when no store can be opened.
class MemoryPreferences : public Preferences {
public:
    std::optional<PrefValue> lookup(std::string_view key) const override;
    bool store(std::string_view key, const PrefValue& value) override;
    bool deleteKey(std::string_view key) override;
    bool deleteAll() override;
    std::vector<std::string> keys() const override;

private:
    std::map<std::string, PrefValue, std::less<>> values_;
};

// The SQLite store in a file (normally <data folder>/prefs.sqlite).
//
// The file runs in WAL mode with synchronous=FULL: each set is its own
// transaction, committed and synced before the call returns. A file that is
// not a database, fails SQLite's integrity check or holds some other schema is
// logged as an error, renamed to "<file>.broken-<UTC time stamp>" (its WAL
// beside it) and replaced by a fresh store; it is never overwritten in place,
// and never moved while another process has it open (every process holds
// "<file>.lock" shared; moving needs it alone). Several processes may use one
// store at once: a new store is created and checked inside one transaction,
// and a busy store is waited for (`busyTimeoutMs`), never judged damaged.
// Values are read into memory when the store opens; reads never touch the file.
class SqlitePreferences : public Preferences {
public:
    // Throws PreferencesError when no store can be opened or created there.
    // `busyTimeoutMs`: how long to wait for another process's lock.
    explicit SqlitePreferences(std::filesystem::path file, int busyTimeoutMs = 5000);
    ~SqlitePreferences() override;
    SqlitePreferences(const SqlitePreferences&) = delete;
    SqlitePreferences& operator=(const SqlitePreferences&) = delete;

    const std::filesystem::path& file() const { return file_; }
    // Where a damaged store was moved when this one opened; empty if none was.
    const std::filesystem::path& movedAside() const { return movedAside_; }

    std::optional<PrefValue> lookup(std::string_view key) const override;
    bool store(std::string_view key, const PrefValue& value) override;
    bool deleteKey(std::string_view key) override;
    bool deleteAll() override;
    std::vector<std::string> keys() const override;

private:
    enum class OpenResult { Ok, Broken };
    OpenResult tryOpen(std::string& why);
    void close();
    bool lock(int how, int timeoutMs);
    void closeLock();
    void moveAside();
    bool exec(const char* sql, std::string_view what);

    std::filesystem::path file_;
    std::filesystem::path movedAside_;
    int busyTimeoutMs_;
    sqlite3* db_ = nullptr;
    int lockFd_ = -1;  // "<file>.lock", held shared while the store is open
    MemoryPreferences cache_;
};

// The store of a data folder: <folder>/prefs.sqlite, creating the folder. When
// it cannot be opened at all the error is logged and an in-memory store is
// returned, so the program runs on without keeping its settings.
std::shared_ptr<Preferences> openPreferences(const std::filesystem::path& dataFolder);

}  // namespace vk
