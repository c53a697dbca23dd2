// vireo: the application. `vireo run` runs the frame loop headless; `vireo demo` runs a
// small built-in scene for a few seconds.
#include <CLI/CLI.hpp>

#include <iostream>

#include "engine/app/Host.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tools/vireo/DemoScene.h"

namespace {

void AddRunOptions(CLI::App& cmd, engine::HostOptions& o, std::string& logLevel) {
    cmd.add_option("--data-dir", o.dataDir,
                   "Persistent data folder (default: the user's data directory)");
    auto* frames =
        cmd.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    cmd.add_option("--seconds", o.seconds,
                   "Stop after S seconds (of the simulated clock with --fast)")
        ->check(CLI::NonNegativeNumber)
        ->excludes(frames);
    cmd.add_flag("--fast", o.fast,
                 "Run frames back to back on a clock that advances 1/60 s per frame");
    cmd.add_option("--log-level", logLevel, "Lowest level logged: info, warning or error")
        ->check(CLI::IsMember({"info", "warning", "error"}, CLI::ignore_case));
    cmd.add_option("--log-file", o.logFile, "Also append the log to this file");
}

int RunHost(engine::HostOptions options, const std::string& logLevel, bool demo) {
    engine::ParseLogLevel(logLevel, options.logLevel);
    engine::Host host(std::move(options));
    if (!host.Ready()) {
        std::cerr << "vireo: " << host.Error() << "\n";
        return 1;
    }
    if (demo) vireo::BuildDemoScene(host.GetWorld());
    const int code = host.Run();
    const auto& s = host.Summary();
    engine::Log::Info("Stopped after {0} frames ({1:.2f} s){2}", s.frames, s.seconds,
                      s.interrupted ? ", interrupted" : "");
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Vireo: the AR catalogue application"};
    app.require_subcommand(1);

    engine::HostOptions runOptions;
    std::string runLevel = "info";
    CLI::App* run = app.add_subcommand("run", "Run the application headless");
    AddRunOptions(*run, runOptions, runLevel);

    engine::HostOptions demoOptions;
    demoOptions.seconds = 3.0;
    std::string demoLevel = "info";
    CLI::App* demo =
        app.add_subcommand("demo", "Run a small built-in scene for a few seconds (3 by default)");
    AddRunOptions(*demo, demoOptions, demoLevel);

    CLI11_PARSE(app, argc, argv);
    if (*run) return RunHost(std::move(runOptions), runLevel, false);
    return RunHost(std::move(demoOptions), demoLevel, true);
}
