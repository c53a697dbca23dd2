#pragma once
// Runs a world as a program: sets up the data folder, the settings store and the log, runs
// the frame loop until a limit, a quit request or SIGINT/SIGTERM, then runs the quit
// callbacks and saves the settings.
//
//   engine::HostOptions options;            // filled from the command line
//   options.seconds = 3;
//   engine::Host host(options);
//   if (!host.Ready()) return 1;             // host.Error() says why
//   BuildScene(host.GetWorld());
//   return host.Run();
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Log.h"

namespace engine {

class World;
class SettingsStore;
class FileLogSink;

struct HostOptions {
    std::optional<std::filesystem::path> dataDir;  // default: the user's data directory
    std::optional<long> frames;                    // stop after this many frames
    std::optional<double> seconds;  // stop after this much (simulated, with fast) time
    bool fast = false;              // frames back to back on a clock advancing 1/60 s per frame
    double frameRate = 60.0;        // real-time frame rate, and the fast clock's step
    LogLevel logLevel = LogLevel::Info;
    std::optional<std::string> logFile;
};

struct HostSummary {
    long frames = 0;
    double seconds = 0.0;      // on the world's clock
    bool interrupted = false;  // ended by SIGINT or SIGTERM
};

class Host {
public:
    explicit Host(HostOptions options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    bool Ready() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    World& GetWorld() { return *world_; }

    // Runs frames until a limit is reached, the world asks to quit, or a signal arrives,
    // then runs the quit callbacks and saves the settings. Returns the process exit code:
    // 0, or 1 (with the reason logged) when the settings could not be saved.
    int Run();
    const HostSummary& Summary() const { return summary_; }

private:
    HostOptions options_;
    std::string error_;
    std::unique_ptr<SettingsStore> settings_;
    std::shared_ptr<FileLogSink> logFile_;
    std::unique_ptr<World> world_;
    HostSummary summary_;
    bool saveFailed_ = false;  // Run's final save failed (and said so)
};

}  // namespace engine
