#include "engine/app/Host.h"

#include <csignal>
#include <thread>

#include "engine/app/HostDisplay.h"
#include "engine/core/World.h"
#include "engine/render/Screenshot.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SettingsStore.h"

namespace engine {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int) {
    stopSignal = 1;
}

void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

Host::Host(HostOptions options) : options_(std::move(options)) {
    // From the start: a signal that arrives while the scene is being built still ends the
    // run cleanly, at its first frame.
    stopSignal = 0;
    InstallSignalHandlers();
    Log::SetMinimumLevel(options_.logLevel);
    if (options_.logFile) {
        logFile_ = std::make_shared<FileLogSink>(*options_.logFile);
        if (!logFile_->IsOpen()) {
            error_ = "cannot open the log file " + *options_.logFile;
            return;
        }
        Log::AddSink(logFile_);
    }
    std::error_code ec;
    const std::filesystem::path dataDir = options_.dataDir.value_or(DefaultDataFolder());
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        error_ = "cannot create the data folder " + dataDir.string() + ": " + ec.message();
        return;
    }
    DataFolder::Set(dataDir);
    auto settings = SettingsStore::Open(dataDir / "settings.db");
    if (!settings) {
        error_ = "cannot open the settings store: " + settings.error();
        return;
    }
    settings_ = std::move(settings).value();
    Settings::Use(settings_.get());
    world_ = std::make_unique<World>();
    auto display =
        HostDisplay::Open(*world_, options_.display, options_.title, options_.shot.has_value());
    if (!display) {
        error_ = display.error();
        errorExitCode_ = 2;
        return;
    }
    display_ = std::move(display).value();
}

Host::~Host() {
    // The world's objects go while the renderer can still free what it holds for them.
    world_.reset();
    display_.reset();
    if (settings_) {
        // Saves what the world's destruction changed. A destructor cannot fail the run, so
        // a failure is logged, unless Run has just reported the same one.
        if (Status saved = Settings::Save(); !saved && !saveFailed_)
            Log::Error("Could not save the settings: {0}", saved.error());
        Settings::Use(nullptr);
    }
    if (logFile_) Log::RemoveSink(logFile_.get());
}

int Host::Run() {
    const double step = 1.0 / options_.frameRate;
    SteadyClock steady;
    ManualClock simulated;
    Clock& clock = options_.fast ? static_cast<Clock&>(simulated) : steady;
    const double start = clock.Now();
    double last = start;
    // Seconds are compared with a little slack so that `--seconds 10 --fast` is 600 frames.
    const double slack = step * 1e-6;
    for (;;) {
        if (stopSignal) {
            summary_.interrupted = true;
            break;
        }
        if (world_->QuitRequested()) break;
        if (options_.frames && summary_.frames >= *options_.frames) break;
        if (options_.seconds &&
            world_->GetTime().RealtimeSinceStartup() + slack >= *options_.seconds)
            break;

        if (options_.fast) simulated.Advance(step);
        const double now = clock.Now();
        world_->RunFrame(summary_.frames == 0 && !options_.fast ? step : now - last);
        last = now;
        ++summary_.frames;
        if (!options_.fast) {
            // Sleep until the next frame is due on the real clock.
            const double due = start + static_cast<double>(summary_.frames) * step;
            const double wait = due - steady.Now();
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
    summary_.seconds = world_->GetTime().RealtimeSinceStartup();
    int code = 0;
    if (options_.shot) {
        auto picture = Screenshot::Capture(*world_);
        Status saved = picture ? Screenshot::WritePng(*picture, *options_.shot) : picture.status();
        if (!saved) {
            Log::Error("Could not save the picture of the last frame: {0}", saved.error());
            code = 1;
        }
    }
    world_->Quit();
    if (Status saved = Settings::Save(); !saved) {
        Log::Error("Could not save the settings: {0}", saved.error());
        saveFailed_ = true;
        return 1;
    }
    return code;
}

}  // namespace engine
