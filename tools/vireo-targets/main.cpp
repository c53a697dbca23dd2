// vireo-targets: builds image target databases from pictures, describes them, and runs the
// tracker on a filmed clip as the app would, so a publisher can check a print before
// shipping it.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

#include "arsdk/camera/VideoCamera.h"
#include "arsdk/targets/TargetBuilder.h"
#include "arsdk/targets/TargetDatabase.h"
#include "arsdk/tracking/ImageTracker.h"
#include "engine/content/TextureDecoder.h"
#include "engine/core/Log.h"

namespace {

// Passed to DecodeTexture as its limit for the picture's side, in pixels.
constexpr int kMaxPictureSide = 8192;

// PICTURE=WIDTH: a picture file and its printed width in metres.
engine::Result<arsdk::ImageTargetData> BuildFromArgument(const std::string& argument) {
    // Splits at the last equals sign, so the file name may contain others: "a=b.png=0.2" gives the
    // file "a=b.png" and the width 0.2.
    const std::size_t equals = argument.rfind('=');
    if (equals == std::string::npos)
        return engine::Status::Error(argument +
                                     ": expected PICTURE=WIDTH (the printed width in metres)");
    const std::filesystem::path file = argument.substr(0, equals);
    float width = 0;
    std::istringstream in(argument.substr(equals + 1));
    // The number has to use up all the text: "0.2" leaves the stream at its end, while "0.2m"
    // stops at the "m" and is refused. Writing the test as !(width > 0) also refuses a NaN, which
    // a plain width <= 0 would let through.
    if (!(in >> width) || !in.eof() || !(width > 0))
        return engine::Status::Error(argument +
                                     ": the printed width must be a number of metres above 0");
    std::ifstream picture(file, std::ios::binary);
    if (!picture) return engine::Status::Error("cannot read " + file.string());
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(picture)), {});
    // The stem names both the texture and the target, so "prints/lamp.png" becomes the target
    // "lamp". Pictures with the same stem in different folders therefore get the same name.
    auto texture = engine::DecodeTexture(file.stem().string(), bytes, kMaxPictureSide);
    if (!texture) return engine::Status::Error(file.string() + ": " + texture.error());
    return arsdk::CreateImageTarget(**texture, width, file.stem().string());
}

// Builds all targets in memory and writes the database last, so one bad picture ends the run with
// exit code 1 before any output file is touched.
int Build(const std::vector<std::string>& pictures, const std::string& name,
          const std::string& out) {
    arsdk::TargetDatabase db{name, {}};
    for (const std::string& p : pictures) {
        auto target = BuildFromArgument(p);
        if (!target) {
            std::cerr << "vireo-targets: " << target.error() << "\n";
            return 1;
        }
        // Warnings go to stderr and do not stop the build. They are read before the target is
        // moved into the database on the next line.
        for (const std::string& w : arsdk::TargetWarnings(*target))
            std::cerr << "vireo-targets: warning: " << target->name << ": " << w << "\n";
        db.targets.push_back(std::move(target).value());
    }
    if (engine::Status written = arsdk::WriteTargetDatabase(db, out); !written) {
        std::cerr << "vireo-targets: " << written.error() << "\n";
        return 1;
    }
    std::cout << "Wrote " << (std::filesystem::path(out) / (name + ".xml")).string() << " and "
              << name << ".dat: " << db.targets.size() << " targets\n";
    return 0;
}

// Prints the description to stdout. The warnings go there too, as part of the report, and do not
// change the exit code, which is 1 only when the database cannot be read.
int Info(const std::string& file) {
    auto db = arsdk::ReadTargetDatabase(file);
    if (!db) {
        std::cerr << "vireo-targets: " << db.error() << "\n";
        return 1;
    }
    std::cout << "database " << db->name << ": " << db->targets.size() << " targets\n";
    for (const arsdk::ImageTargetData& t : db->targets) {
        std::cout << "  " << t.name << ": " << t.width << " x " << t.height << " m, "
                  << t.features.size() << " features, grey copy " << t.greyWidth << "x"
                  << t.greyHeight << "\n";
        for (const std::string& w : arsdk::TargetWarnings(t))
            std::cout << "    warning: " << w << "\n";
    }
    return 0;
}

// Plays the clip frame by frame through the tracker and prints one JSON object per frame. Stdout
// carries only those lines; errors go to stderr, so another program can read the output directly.
int Track(const std::string& database, const std::string& clip, const std::string& intrinsicsFile) {
    auto db = arsdk::ReadTargetDatabase(database);
    if (!db) {
        std::cerr << "vireo-targets: " << db.error() << "\n";
        return 1;
    }
    auto camera = arsdk::VideoCamera::Open(clip);
    if (!camera) {
        std::cerr << "vireo-targets: " << camera.error() << "\n";
        return 1;
    }
    if (!intrinsicsFile.empty()) {
        // The camera's own intrinsics supply the frame width and height for reading the file, so
        // the clip must be opened first.
        const arsdk::CameraIntrinsics given = (*camera)->Intrinsics();
        auto read = arsdk::ReadIntrinsicsFile(intrinsicsFile, given.width, given.height);
        if (!read) {
            std::cerr << "vireo-targets: " << read.error() << "\n";
            return 1;
        }
        (*camera)->SetIntrinsics(*read);
    }
    arsdk::ImageTracker tracker;
    // The targets are moved into the tracker, so db->targets must not be used after this loop.
    // From here on they are reached by id through the tracker.
    for (arsdk::ImageTargetData& t : db->targets) tracker.Add(std::move(t));
    const double step = 1.0 / (*camera)->FramesPerSecond();
    for (long i = 0;; ++i) {
        // Computed from the frame index instead of adding step each time, so rounding errors do
        // not build up. At 25 frames per second the step is 0.04 s and frame 50 falls at 2 s.
        const double time = i * step;
        if (engine::Status taken = (*camera)->Capture(time); !taken) {
            std::cerr << "vireo-targets: " << taken.error() << "\n";
            return 1;
        }
        // Tested after Capture, which is what moves the clip forward, and before Process, so no
        // line is printed once the clip has ended.
        if ((*camera)->Ended()) break;
        tracker.Process((*camera)->Frame(), (*camera)->Intrinsics());
        nlohmann::json line = {{"time", time}, {"targets", nlohmann::json::array()}};
        // Each target gets an entry in each frame, tracked or not, so the array keeps the same
        // length and order throughout the output.
        for (int id = 0; id < tracker.Count(); ++id) {
            const arsdk::TargetState& s = tracker.Target(id);
            nlohmann::json target = {{"name", s.name},
                                     {"status", static_cast<int>(s.status)},
                                     {"statusName", arsdk::TrackingStatusName(s.status)},
                                     {"info", arsdk::TrackingInfoName(s.info)}};
            // Without a pose the "corners", "rotation" and "translation" keys are left out
            // altogether, so a reader must check for them before use.
            if (s.status != arsdk::TrackingStatus::NoPose) {
                for (const glm::vec2& c : s.corners) target["corners"].push_back({c.x, c.y});
                // Flattens the rotation column by column into nine numbers: the element at column
                // 1, row 2 lands at index 1 * 3 + 2 = 5.
                for (int col = 0; col < 3; ++col) {
                    for (int row = 0; row < 3; ++row)
                        target["rotation"].push_back(s.rotation[col][row]);
                }
                target["translation"] = {s.translation.x, s.translation.y, s.translation.z};
            }
            line["targets"].push_back(target);
        }
        // dump() without an indent keeps the object on one line, which makes the output one record
        // per line.
        std::cout << line.dump() << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"vireo-targets: build and check image target databases"};
    app.require_subcommand(1);

    std::vector<std::string> pictures;
    std::string name, out;
    CLI::App* build = app.add_subcommand("build", "Build a target database from pictures");
    build
        ->add_option("PICTURE=WIDTH", pictures,
                     "A PNG or JPEG picture and its printed width in metres")
        ->required();
    build->add_option("--name", name, "The database's name (files NAME.xml and NAME.dat)")
        ->required();
    build->add_option("-o,--output", out, "The folder to write them in")->required();

    std::string infoFile;
    CLI::App* info = app.add_subcommand("info", "Describe a database and warn of weak pictures");
    info->add_option("FILE", infoFile, "NAME.xml or NAME.dat")->required();

    std::string database, clip, intrinsics;
    CLI::App* track = app.add_subcommand(
        "track",
        "Track a filmed clip as the app would: one JSON line a frame (time; per target: status, "
        "corners in frame pixels, pose)");
    track->add_option("DB", database, "NAME.xml or NAME.dat")->required();
    track->add_option("CLIP", clip, "The video file")->required();
    track->add_option(
        "--intrinsics", intrinsics,
        "The camera's intrinsics as JSON ({\"fx\", \"fy\", \"cx\", \"cy\"} or {\"fov\"})");

    CLI11_PARSE(app, argc, argv);
    // Switches the engine's terminal logging off before any subcommand runs, leaving the terminal
    // to this tool's own output.
    engine::Log::SetTerminalEnabled(false);
    // A CLI::App converts to true when its subcommand was parsed. Since exactly one is required,
    // neither build nor info means track.
    if (*build) return Build(pictures, name, out);
    if (*info) return Info(infoFile);
    return Track(database, clip, intrinsics);
}
