#pragma once
// The debug log: information, warning, error and exception records.
// Records go to stderr at or above the configured level, and to any capture
// sinks (tests install one to assert what was logged).

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Exception = 3, Off = 4 };

struct LogRecord {
    LogLevel level = LogLevel::Info;
    std::string text;
    std::string where;  // for exception records: where it was caught
};

namespace log {
void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
// An exception caught at `where`; its what() text is recorded.
void exception(const std::exception& e, std::string_view where);
void exception(std::string_view what, std::string_view where);
// Records the exception currently being handled (call inside a catch block).
void currentException(std::string_view where);

void setLevel(LogLevel level);
LogLevel level();
bool parseLevel(std::string_view name, LogLevel& out);

using Sink = std::function<void(const LogRecord&)>;
int addSink(Sink sink);
void removeSink(int id);
}  // namespace log

// Captures every record while alive; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<LogRecord>& records() const { return records_; }
    bool contains(std::string_view fragment) const;
    size_t count(LogLevel level) const;
    void clear() { records_.clear(); }

private:
    int id_;
    std::vector<LogRecord> records_;
};

}  // namespace vk
