// vireo: the application. `vireo run` runs the frame loop headless; `vireo demo` runs a
// small built-in scene for a few seconds.
#include <CLI/CLI.hpp>

#include <iostream>

#include "engine/app/Host.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/resources/Resources.h"
#include "engine/text/SystemLanguage.h"
#include "src/localisation/LanguageManager.h"
#include "tools/vireo/DemoScene.h"
#include "tools/vireo/ManifestRun.h"

namespace {

// Options of a run that the application, not the engine host, acts on.
struct AppOptions {
    std::string logLevel = "info";
    std::string resources;
    std::string language;
    std::string manifestUrl;
};

std::vector<std::string> LanguageNames() {
    std::vector<std::string> names;
    for (engine::SystemLanguage l : engine::AllSystemLanguages()) {
        if (l != engine::SystemLanguage::Unknown) names.emplace_back(engine::SystemLanguageName(l));
    }
    return names;
}

void AddRunOptions(CLI::App& cmd, engine::HostOptions& o, AppOptions& app) {
    std::string& logLevel = app.logLevel;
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
    cmd.add_option("--resources", app.resources,
                   "Folder of the built-in resources (default: found next to the program)")
        ->check(CLI::ExistingDirectory);
    cmd.add_option("--language", app.language,
                   "The device language for this run (English, Italian, ...)")
        ->check(CLI::IsMember(LanguageNames()));
    cmd.add_option("--manifest-url", app.manifestUrl,
                   "Download the manifest from this address at start-up");
}

int RunHost(engine::HostOptions options, const AppOptions& app, bool demo) {
    engine::ParseLogLevel(app.logLevel, options.logLevel);
    if (!app.resources.empty()) engine::Resources::SetRoot(app.resources);
    if (engine::SystemLanguage l;
        !app.language.empty() && engine::ParseSystemLanguage(app.language, l)) {
        vireo::LanguageManager::SetDeviceLanguageOverride(l);
    }
    engine::Host host(std::move(options));
    if (!host.Ready()) {
        std::cerr << "vireo: " << host.Error() << "\n";
        return 1;
    }
    if (demo) vireo::BuildDemoScene(host.GetWorld());
    if (!app.manifestUrl.empty()) vireo::StartManifestDownload(host.GetWorld(), app.manifestUrl);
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
    AppOptions runApp;
    CLI::App* run = app.add_subcommand("run", "Run the application headless");
    AddRunOptions(*run, runOptions, runApp);

    engine::HostOptions demoOptions;
    demoOptions.seconds = 3.0;
    AppOptions demoApp;
    CLI::App* demo =
        app.add_subcommand("demo", "Run a small built-in scene for a few seconds (3 by default)");
    AddRunOptions(*demo, demoOptions, demoApp);

    CLI11_PARSE(app, argc, argv);
    if (*run) return RunHost(std::move(runOptions), runApp, false);
    return RunHost(std::move(demoOptions), demoApp, true);
}
