/*
 * Turns each log call into a record, filters it by level and passes it to the terminal and then to
 * the added sinks in the order they were added. The minimum level, terminal switch and sink list
 * are shared by the whole process and guarded by one mutex. A capture is an ordinary sink with a
 * second mutex of its own, so its queries don't hold up the log's settings.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Object.h"

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    LogLevel minimum = LogLevel::Info;
    bool terminalEnabled = true;
    TerminalLogSink terminal;
    std::vector<std::shared_ptr<LogSink>> sinks;
};

// Built on first use, so code running during static initialisation can already log.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value cast from outside the enumerators.
    return "info";
}

// On failure the caller's level is left as it was, so a default set beforehand survives.
bool ParseLogLevel(std::string_view text, LogLevel& level) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (LogLevel l : {LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
        if (lower == LogLevelName(l)) {
            level = l;
            return true;
        }
    }
    return false;
}

std::string FormatLogLine(const LogRecord& record) {
    if (record.context.empty())
        return fmt::format("[{}] {}", LogLevelName(record.level), record.message);
    return fmt::format("[{}] {}: {}", LogLevelName(record.level), record.context, record.message);
}

void Log::Write(LogLevel level, const Object* context, std::string message) {
    // The name is read before locking, so a GetName override that logs doesn't deadlock.
    LogRecord record{level, std::move(message), context ? context->GetName() : std::string()};
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (level < s.minimum) return;
    if (s.terminalEnabled) s.terminal.Write(record);
    // Sinks run with the mutex held, which keeps records in one order for all of them; a sink's
    // Write must therefore not call back into Log.
    for (auto& sink : s.sinks) sink->Write(record);
}

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().minimum = level;
}

LogLevel Log::MinimumLevel() {
    std::lock_guard lock(State().mutex);
    return State().minimum;
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(State().mutex);
    State().sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const LogSink* sink) {
    std::lock_guard lock(State().mutex);
    auto& sinks = State().sinks;
    // Drops every entry for this sink, including duplicates; an unknown pointer changes nothing.
    std::erase_if(sinks, [sink](const auto& s) { return s.get() == sink; });
}

void Log::SetTerminalEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().terminalEnabled = enabled;
}

void TerminalLogSink::Write(const LogRecord& record) {
    std::string line = FormatLogLine(record);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

void FileLogSink::Write(const LogRecord& record) {
    if (!file_) return;
    std::string line = FormatLogLine(record);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), file_);
    // Flushed per record, so lines already written survive a later crash of the process.
    std::fflush(file_);
}

class LogCapture::Sink final : public LogSink {
public:
    void Write(const LogRecord& record) override {
        std::lock_guard lock(mutex);
        records.push_back(record);
    }
    mutable std::mutex mutex;
    std::vector<LogRecord> records;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
    {
        // This scope must close before AddSink, which locks the same non-recursive mutex.
        std::lock_guard lock(State().mutex);
        terminalWasEnabled_ = State().terminalEnabled;
        if (!std::getenv("VIREO_TEST_LOG")) State().terminalEnabled = false;
    }
    Log::AddSink(sink_);
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sink_.get());
    // Puts back the state saved at construction, so nested captures must end in reverse order: the
    // inner one saves false and restores false, then the outer restores true.
    Log::SetTerminalEnabled(terminalWasEnabled_);
}

std::vector<LogRecord> LogCapture::Records() const {
    std::lock_guard lock(sink_->mutex);
    return sink_->records;
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(sink_->mutex);
    return std::any_of(sink_->records.begin(), sink_->records.end(), [&](const LogRecord& r) {
        // Searches the message alone, not the context; an empty text matches any record of that
        // level.
        return r.level == level && r.message.find(text) != std::string::npos;
    });
}

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(sink_->mutex);
    return static_cast<int>(std::count_if(
        sink_->records.begin(), sink_->records.end(),
        [&](const LogRecord& r) { return r.message.find(text) != std::string::npos; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(sink_->mutex);
    sink_->records.clear();
}

}  // namespace engine
