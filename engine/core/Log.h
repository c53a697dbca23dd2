#pragma once
// The engine log: three levels, "{0}"-style placeholders filled in order, an optional
// context object, and pluggable sinks (terminal, file, capture for tests).
//
//   engine::Log::Info("Downloaded {0} bytes from {1}", size, url);
//   engine::Log::Warning(this, "Missing target {0}", name);   // context: this object's name
//   engine::LogCapture capture;                               // tests: records every line
//   EXPECT_TRUE(capture.Contains("Downloaded"));
#include <fmt/core.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

std::string_view LogLevelName(LogLevel level);
// Parses "info", "warning" or "error" (any case); returns false for anything else.
bool ParseLogLevel(std::string_view text, LogLevel& level);

struct LogRecord {
    LogLevel level;
    std::string message;
    std::string context;  // name of the context object, empty when there is none
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogRecord& record) = 0;
};

class Log {
public:
    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Info, nullptr, fmt::vformat(f, fmt::make_format_args(a...)));
    }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Warning, nullptr, fmt::vformat(f, fmt::make_format_args(a...)));
    }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Error, nullptr, fmt::vformat(f, fmt::make_format_args(a...)));
    }
    template <class... A>
    static void Info(const Object* context, fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Info, context, fmt::vformat(f, fmt::make_format_args(a...)));
    }
    template <class... A>
    static void Warning(const Object* context, fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Warning, context, fmt::vformat(f, fmt::make_format_args(a...)));
    }
    template <class... A>
    static void Error(const Object* context, fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Error, context, fmt::vformat(f, fmt::make_format_args(a...)));
    }

    static void Write(LogLevel level, const Object* context, std::string message);

    // Sinks receive records at or above the minimum level. The terminal sink is installed
    // by default; AddSink/RemoveSink are by identity.
    static void SetMinimumLevel(LogLevel level);
    static LogLevel MinimumLevel();
    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const LogSink* sink);
    static void SetTerminalEnabled(bool enabled);
};

// Writes "[level] context: message" lines to standard error.
class TerminalLogSink final : public LogSink {
public:
    void Write(const LogRecord& record) override;
};

// Appends lines to a file; reports failure to open through IsOpen().
class FileLogSink final : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(const LogRecord& record) override;

private:
    std::FILE* file_ = nullptr;
};

// Records every line while it lives; for tests. Also silences the terminal sink unless
// VIREO_TEST_LOG is set in the environment.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> Records() const;
    // True when some record's message contains the text (at the given level, if any).
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear();

private:
    class Sink;
    std::shared_ptr<Sink> sink_;
    bool terminalWasEnabled_;
};

std::string FormatLogLine(const LogRecord& record);

}  // namespace engine
