/*
 * Formats log records for stderr and hands them to registered sinks, with all state in one
 * process-wide object guarded by one mutex. The public functions build a record and pass it to
 * emit, which prints under the lock but calls the sinks after releasing it. The level filters
 * stderr alone, so sinks receive records below it too. LogCapture is such a sink, collecting
 * records between its construction and destruction.
 */
#include "platform/core/log.h"

#include <iostream>
#include <map>
#include <mutex>

namespace vk {
namespace {
struct LogState {
    std::mutex mutex;
    LogLevel level = LogLevel::Warning;
    std::map<int, log::Sink> sinks;
    int next = 1;
};
// A function-local static is built on first use, so logging from another static initialiser finds
// it ready.
LogState& state() {
    static LogState s;
    return s;
}
const char* label(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Exception: return "exception";
        default: return "";
    }
}
void emit(LogRecord rec) {
    auto& s = state();
    std::vector<log::Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (rec.level >= s.level) {
            std::cerr << '[' << label(rec.level) << "] " << rec.text;
            if (!rec.where.empty()) std::cerr << " (caught in " << rec.where << ')';
            std::cerr << '\n';
        }
        // Copying the sinks lets one log, or add and remove sinks, without locking this
        // non-recursive mutex twice. Changes made during delivery count from the next record.
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    for (auto& sink : sinks) sink(rec);
}
}  // namespace

namespace log {
void info(std::string_view t) { emit({LogLevel::Info, std::string(t), {}}); }
void warning(std::string_view t) { emit({LogLevel::Warning, std::string(t), {}}); }
void error(std::string_view t) { emit({LogLevel::Error, std::string(t), {}}); }
void exception(const std::exception& e, std::string_view where) { exception(e.what(), where); }
void exception(std::string_view what, std::string_view where) {
    emit({LogLevel::Exception, std::string(what), std::string(where)});
}
void currentException(std::string_view where) {
    try {
        // Rethrowing recovers the type of the exception being handled; with none in flight, a bare
        // throw ends the program.
        throw;
    } catch (const std::exception& e) {
        exception(e, where);
    } catch (...) {
        exception("unknown exception", where);
    }
}
void setLevel(LogLevel l) {
    std::lock_guard lock(state().mutex);
    state().level = l;
}
LogLevel level() {
    std::lock_guard lock(state().mutex);
    return state().level;
}
// The match is exact and case-sensitive; on failure out keeps its old value.
bool parseLevel(std::string_view n, LogLevel& out) {
    static const std::pair<std::string_view, LogLevel> names[] = {
        {"info", LogLevel::Info}, {"warning", LogLevel::Warning}, {"error", LogLevel::Error},
        {"exception", LogLevel::Exception}, {"off", LogLevel::Off}};
    for (auto& [name, l] : names)
        if (name == n) {
            out = l;
            return true;
        }
    return false;
}
int addSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Ids are not reused, and the map's ordering means sinks run in the order they were added.
    int id = s.next++;
    s.sinks[id] = std::move(sink);
    return id;
}
void removeSink(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}
}  // namespace log

LogCapture::LogCapture() : id_(log::addSink([this](const LogRecord& r) { records_.push_back(r); })) {}
LogCapture::~LogCapture() { log::removeSink(id_); }
bool LogCapture::contains(std::string_view f) const {
    for (auto& r : records_)
        if (r.text.find(f) != std::string::npos) return true;
    return false;
}
size_t LogCapture::count(LogLevel l) const {
    size_t n = 0;
    for (auto& r : records_)
        if (r.level == l) ++n;
    return n;
}
}  // namespace vk
