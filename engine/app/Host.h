#pragma once
// Runs a world as a program: sets up the data folder, the settings store, the log and the
// display (a window, or a headless renderer that draws only when pixels are asked for), runs
// the frame loop until a limit, a quit request (closing the window is one) or SIGINT/SIGTERM,
// then runs the quit callbacks and saves the settings.
//
//   engine::HostOptions options;            // filled from the command line
//   options.seconds = 3;
//   engine::Host host(options);
//   if (!host.Ready()) return host.ErrorExitCode();   // host.Error() says why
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
class HostDisplay;

// Where the frames are shown. Auto: a window when DISPLAY or WAYLAND_DISPLAY is set, else
// headless.
enum class DisplayChoice { Auto, Window, Headless };
DisplayChoice ResolveDisplay(DisplayChoice choice);

struct HostOptions {
    std::optional<std::filesystem::path> dataDir;  // default: the user's data directory
    std::optional<long> frames;                    // stop after this many frames
    std::optional<double> seconds;  // stop after this much (simulated, with fast) time
    bool fast = false;              // frames back to back on a clock advancing 1/60 s per frame
    double frameRate = 60.0;        // real-time frame rate, and the fast clock's step
    LogLevel logLevel = LogLevel::Info;
    std::optional<std::string> logFile;
    // Embedded hosts and tests run headless unless they ask; the program chooses Auto.
    DisplayChoice display = DisplayChoice::Headless;
    std::string title = "Vireo";  // the window's
    // A picture of the last frame is saved here at the end of the run.
    std::optional<std::filesystem::path> shot;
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
    // The program's exit code for that error: 2 when the display could not be opened (no
    // display, no OpenGL ES 3.0 driver), 1 otherwise.
    int ErrorExitCode() const { return errorExitCode_; }
    World& GetWorld() { return *world_; }

    // Runs frames until a limit is reached, the world asks to quit, or a signal arrives,
    // then runs the quit callbacks and saves the settings. Returns the process exit code:
    // 0, or 1 (with the reason logged) when the settings or the shot could not be saved.
    int Run();
    const HostSummary& Summary() const { return summary_; }

private:
    HostOptions options_;
    std::string error_;
    int errorExitCode_ = 1;
    std::unique_ptr<SettingsStore> settings_;
    std::shared_ptr<FileLogSink> logFile_;
    std::unique_ptr<World> world_;
    std::unique_ptr<HostDisplay> display_;  // goes before the world
    HostSummary summary_;
    bool saveFailed_ = false;  // Run's final save failed (and said so)
};

}  // namespace engine
