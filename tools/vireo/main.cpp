// vireo: the application. `vireo run` runs it, in a window where there is a display and
// headless elsewhere (or one scene file with --scene); `vireo demo` runs it against a
// loopback content server holding the demo catalogue.
#include <CLI/CLI.hpp>

#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>

#include "arsdk/camera/CameraSource.h"
#include "arsdk/session/ArSession.h"
#include "arsdk/tracking/ArTracking.h"
#include "engine/app/Host.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Gallery.h"
#include "engine/device/LocationService.h"
#include "engine/input/Screen.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneFile.h"
#include "engine/scenemanager/SceneManager.h"
#include "engine/script/ScriptPlayer.h"
#include "engine/text/SystemLanguage.h"
#include "src/app/AppRegister.h"
#include "src/app/AppVersionImplementation.h"
#include "src/download/AppManifestHandler.h"
#include "src/localisation/LanguageManager.h"
#include "tools/vireo/DemoContent.h"
#include "tools/vireo/DemoServer.h"

namespace {

// Options of a run that the application, not the engine host, acts on.
struct AppOptions {
    std::string logLevel = "info";
    std::string resources;
    std::string language;
    std::string manifestUrl;
    std::string screen = "1080x1920";
    std::string script;
    std::string scene;
    std::string location;
    // Empty unless --ar-error is given, so an explicit code of 0 stays distinct from no option at
    // all.
    std::optional<int> arError;
    std::string edition = "vireo";
    bool noAnchors = false;
    std::string camera = "synthetic";
    bool noTorch = false;
    std::string content;    // demo: the served folder
    std::string dumpShots;  // a folder for a picture at every dump of the script
    std::string gallery;    // the gallery folder of this run
};

// The program's scenes, by index: the bootstrap scene loads the main scene.
const std::vector<std::string> kBuildScenes = {"Scenes/Initialization", "Scenes/Main"};

// Loads a scene file into the world; false with a message on error.
bool LoadSceneFile(engine::World& world, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "vireo: cannot read " << path << "\n";
        return false;
    }
    std::stringstream text;
    // An empty file puts nothing into the stream, so LoadScene receives an empty string and
    // decides whether that is an error.
    text << in.rdbuf();
    if (auto roots = engine::LoadScene(world, text.str(), path, nullptr); !roots) {
        std::cerr << "vireo: " << roots.error() << "\n";
        return false;
    }
    return true;
}

// Gives the spellings that --language accepts. Unknown is left out, so it cannot be chosen on the
// command line.
std::vector<std::string> LanguageNames() {
    std::vector<std::string> names;
    for (engine::SystemLanguage l : engine::AllSystemLanguages()) {
        if (l != engine::SystemLanguage::Unknown) names.emplace_back(engine::SystemLanguageName(l));
    }
    return names;
}

// The longest run a limit may ask for: a year, in frames at 60 a second or in seconds.
constexpr double kMaxRunSeconds = 365.0 * 24 * 3600;

// Accepts numbers from `low` to `high`; otherwise "must be a number between LOW and HIGH".
CLI::Validator Between(double low, double high) {
    std::ostringstream range;
    // Without fixed notation the default format would print a year of seconds as 3.1536e+07; this
    // way the message reads 31536000.
    range << std::fixed << std::setprecision(0) << low << " and " << high;
    return CLI::Validator(
        [low, high, text = range.str()](std::string& value) -> std::string {
            double number = 0;
            // The range test is written as a negated "inside" so that NaN, for which both
            // comparisons are false, is refused as well. Both ends are accepted. An empty returned
            // string tells CLI11 that the value is valid.
            if (!CLI::detail::lexical_cast(value, number) || !(number >= low && number <= high))
                return "must be a number between " + text + " (got " + value + ")";
            return {};
        },
        range.str());
}

// Binds the command's options to `o` and `app` by reference, so both must outlive the parse. The
// option defaults come first because CLI11 copies them into an option when it is added; an option
// added above that line would not take its last value.
void AddRunOptions(CLI::App& cmd, engine::HostOptions& o, AppOptions& app) {
    // An option given twice takes its last value, so options added after the demo's own
    // defaults (./run demo --language Italian) win.
    cmd.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::string& logLevel = app.logLevel;
    cmd.add_option("--data-dir", o.dataDir,
                   "Persistent data folder (default: the user's data directory)");
    // The upper limit is 31,536,000 seconds times 60, or 1,892,160,000 frames, which still fits a
    // signed 32-bit integer. The pointer is kept so that --seconds can exclude this option.
    auto* frames = cmd.add_option("--frames", o.frames, "Stop after N frames")
                       ->check(Between(1, kMaxRunSeconds * 60));
    cmd.add_option("--seconds", o.seconds,
                   "Stop after S seconds (of the simulated clock with --fast)")
        ->check(Between(0, kMaxRunSeconds))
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
    // This option, --camera and --location carry no check here: RunHost parses their text and
    // exits with 2 when it is malformed.
    cmd.add_option("--screen", app.screen,
                   "Screen size in pixels, WIDTHxHEIGHT (default 1080x1920)");
    cmd.add_option("--script", app.script,
                   "Play a script of user actions and checks; its result is the exit code")
        ->check(CLI::ExistingFile);
    cmd.add_option("--scene", app.scene, "Load this scene file at start-up")
        ->check(CLI::ExistingFile);
    cmd.add_option("--location", app.location,
                   "The device's position for this run: LAT,LON, or off (disabled by the user)");
    cmd.add_option("--ar-error", app.arError,
                   "Make the AR layer report this error code when it initialises");
    cmd.add_option("--edition", app.edition, "The product edition: vireo or kids")
        ->check(CLI::IsMember({"vireo", "kids"}));
    cmd.add_flag("--no-anchors", app.noAnchors,
                 "A device without ground-plane and mid-air anchors (no trackerless AR)");
    cmd.add_option("--camera", app.camera,
                   "The AR camera: synthetic[:SCENE.json] (default: an empty room), video:FILE "
                   "or v4l2[:DEVICE]");
    cmd.add_flag("--no-torch", app.noTorch, "A device without a torch (the AR layer refuses it)");
    // Kept in a variable so that --headless can exclude it. When neither flag is given, `display`
    // keeps the value main put there, which is Auto for both commands.
    auto* window = cmd.add_flag_callback(
        "--window", [&o] { o.display = engine::DisplayChoice::Window; },
        "Show the run in a window (default where DISPLAY or WAYLAND_DISPLAY is set)");
    cmd.add_flag_callback(
           "--headless", [&o] { o.display = engine::DisplayChoice::Headless; },
           "Run without a window, drawing only for pictures (default without a display)")
        ->excludes(window);
    cmd.add_option("--shot", o.shot, "Save a picture of the last frame to this PNG file at exit");
    cmd.add_option("--dump-shots", app.dumpShots,
                   "Save a picture at every dump of the script into this folder (NN-LABEL.png)");
    cmd.add_option("--gallery", app.gallery,
                   "The gallery folder for this run (default: $XDG_PICTURES_DIR/Vireo)");
}

// Applies the process-wide settings, then starts the demo server if asked, and only then creates
// the host, loads a scene and runs it. Returns 2 for an option value that cannot be used and 1
// when the demo content or the scene fails; otherwise the code comes from the host or the script.
// `options` is taken by value because it is moved into the host.
int RunHost(engine::HostOptions options, const AppOptions& app, bool demo) {
    // Writes the level into `options`, so it has to happen before they are moved into the host.
    engine::ParseLogLevel(app.logLevel, options.logLevel);
    vireo::RegisterApplication();
    arsdk::ArSession::SetForcedErrorCode(app.arError);
    arsdk::ArSession::SetAnchorsSupported(!app.noAnchors);
    vireo::AppVersionImplementation::SetEditionOverride(
        app.edition == "kids" ? vireo::AppVersionImplementation::CurrentVersion::VireoKids
                              : vireo::AppVersionImplementation::CurrentVersion::Vireo);
    engine::SceneManager::SetBuildScenes(kBuildScenes);
    auto camera = arsdk::OpenCamera(app.camera, {.torch = !app.noTorch});
    if (!camera) {
        std::cerr << "vireo: --camera: " << camera.error() << "\n";
        return 2;
    }
    arsdk::ArTracking::UseCamera(std::move(camera).value());
    const auto screen = engine::Screen::ParseSize(app.screen);
    if (!screen) {
        std::cerr << "vireo: --screen: " << screen.error() << "\n";
        return 2;
    }
    engine::Screen::SetSize(screen->x, screen->y);
    // Empty means the option was not given; the location service is then left unconfigured by this
    // function.
    if (!app.location.empty()) {
        const auto location = engine::LocationService::ParseOption(app.location);
        if (!location) {
            std::cerr << "vireo: --location: " << location.error() << "\n";
            return 2;
        }
        engine::LocationService::Configure(*location);
    }
    std::unique_ptr<engine::ScriptPlayer> player;
    if (!app.script.empty()) {
        auto script = engine::LoadScriptFile(app.script);
        if (!script) {
            std::cerr << script.error() << "\n";
            return 2;
        }
        player = std::make_unique<engine::ScriptPlayer>(std::move(script).value());
        player->SetCameraShots(arsdk::ArTracking::PlayShot);
        // Acted on only together with --script, since it is the player that receives the folder.
        if (!app.dumpShots.empty()) {
            std::error_code ec;
            // The error_code overload reports a failure instead of throwing, and a folder that
            // already exists is not an error.
            std::filesystem::create_directories(app.dumpShots, ec);
            if (ec) {
                std::cerr << "vireo: --dump-shots: cannot create " << app.dumpShots << ": "
                          << ec.message() << "\n";
                return 2;
            }
            player->SetPictureFolder(app.dumpShots);
        }
    }
    if (!app.resources.empty()) engine::Resources::SetRoot(app.resources);
    if (!app.gallery.empty()) engine::Gallery::SetFolder(std::filesystem::path(app.gallery));
    // Parsing is tried only for non-empty text, and the override is set only if it succeeds, so
    // `l` is never read without a parsed value.
    if (engine::SystemLanguage l;
        !app.language.empty() && engine::ParseSystemLanguage(app.language, l)) {
        vireo::LanguageManager::SetDeviceLanguageOverride(l);
    }
    // Declared before the host and therefore destroyed after it, so in a demo the content stays
    // available for as long as the host exists. In a plain run it is never started.
    vireo::DemoServer server;
    std::string manifestUrl = app.manifestUrl;
    if (demo) {
        const std::filesystem::path folder = app.content.empty()
                                                 ? vireo::DefaultDemoContentFolder()
                                                 : std::filesystem::path(app.content);
        // The server must be running before the content is prepared: its port is picked at start,
        // so the address is not known earlier.
        if (engine::Status started = server.Start(folder); !started) {
            std::cerr << "vireo: demo content: " << started.error() << "\n";
            return 1;
        }
        const auto prepared = vireo::PrepareDemoContent(folder, server);
        if (!prepared) {
            std::cerr << "vireo: demo content: " << prepared.error() << "\n";
            return 1;
        }
        // Replaces nothing the user gave, because main refuses --manifest-url for the demo
        // command.
        manifestUrl = *prepared;
        std::cout << "Demo content served at " << server.BaseUrl() << std::endl;
    }
    // Set before the host exists and any scene is loaded. With an empty address no override is
    // made.
    if (!manifestUrl.empty()) vireo::AppManifestHandler::SetManifestUrlOverride(manifestUrl);
    // `options` must not be read after this move; the later steps use `app` and the host.
    engine::Host host(std::move(options));
    if (!host.Ready()) {
        std::cerr << "vireo: " << host.Error() << "\n";
        return host.ErrorExitCode();
    }
    // A scene file given by the user takes the place of the start scene. Otherwise index 0 of
    // kBuildScenes is loaded, which is Scenes/Initialization.
    if (!app.scene.empty()) {
        if (!LoadSceneFile(host.GetWorld(), app.scene)) return 1;
    } else if (engine::Status loaded = engine::SceneManager::LoadScene(host.GetWorld(), 0);
               !loaded) {
        std::cerr << "vireo: " << loaded.error() << "\n";
        return 1;
    }
    // Attached once the scene is loaded and before the first frame of Run.
    if (player) player->Attach(host.GetWorld());
    // The host's code is the starting point and a non-zero script code replaces it: host 0 with
    // script 3 gives 3, while host 1 with script 0 stays 1.
    int code = host.Run();
    if (player) {
        // A failed script says so with its own code; a run that passed its script still
        // fails when the settings could not be saved.
        if (const int scriptCode = player->Finish(); scriptCode != 0) code = scriptCode;
        player.reset();  // before the host's world goes
    }
    const auto& s = host.Summary();
    engine::Log::Info("Stopped after {0} frames ({1:.2f} s){2}", s.frames, s.seconds,
                      s.interrupted ? ", interrupted" : "");
    return code;
}

}  // namespace

// Each command gets its own pair of option structures, so a value or default of one cannot leak
// into the other. They live until main returns, as the options bound to them require.
int main(int argc, char** argv) {
    CLI::App app{"Vireo: the AR catalogue application", "vireo"};
    app.require_subcommand(1);

    // The program shows a window where there is a display.
    engine::HostOptions runOptions;
    runOptions.display = engine::DisplayChoice::Auto;
    AppOptions runApp;
    CLI::App* run = app.add_subcommand("run", "Run the application");
    AddRunOptions(*run, runOptions, runApp);

    engine::HostOptions demoOptions;
    demoOptions.display = engine::DisplayChoice::Auto;
    AppOptions demoApp;
    CLI::App* demo = app.add_subcommand(
        "demo", "Run the application against a loopback server holding the demo catalogue");
    AddRunOptions(*demo, demoOptions, demoApp);
    // Only the demo command has this option; RunHost reads the field only when `demo` is true and
    // falls back to the default folder when it is empty.
    demo->add_option("--content", demoApp.content,
                     "The demo's served folder (default: the one built with the program)")
        ->check(CLI::ExistingDirectory);

    // The command comes first; anything else there is not a command CLI11 would name.
    const auto named = [&](CLI::App* command) { return command->check_name(argv[1]); };
    // Given a filter, get_subcommands searches all the registered commands, so it works before the
    // parse. `vireo rnu` ends here with the help text and code 2, while `vireo --help` begins with
    // a dash and goes on to CLI11. The argc test must stay first, as it guards argv[1].
    if (argc > 1 && argv[1][0] != '-' && app.get_subcommands(named).empty()) {
        std::cerr << "vireo: unknown command '" << argv[1] << "'\n\n" << app.help();
        return 2;
    }
    // On a parse error or a help request this macro returns from main with CLI11's own exit code,
    // so the lines below see only a successful parse.
    CLI11_PARSE(app, argc, argv);
    // True when the run command was parsed. As exactly one subcommand is required, anything past
    // this line is the demo.
    if (*run) return RunHost(std::move(runOptions), runApp, false);
    // Refused here, before RunHost changes any setting or starts the server.
    if (!demoApp.manifestUrl.empty()) {
        std::cerr << "vireo: demo: --manifest-url: the demo serves its own catalogue; use "
                     "`vireo run --manifest-url URL` for another one\n";
        return 2;
    }
    return RunHost(std::move(demoOptions), demoApp, true);
}
