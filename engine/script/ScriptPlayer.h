#pragma once
// Plays a script (Script.h) against a running world: it is the world's input source, runs
// one step per frame at the CollectInput step (after the first frame, so that the scene has
// started), taps through the event system like a finger, checks the screen, and asks the
// world to quit when the script ends, passes `quit` or fails. A failed step ends the run
// with its line number, the reason and the screen dump on the error stream.
//
//   engine::Screen::SetSize(1080, 1920);                  // from --screen WxH
//   auto script = engine::LoadScriptFile(path);
//   if (!script) { std::cerr << script.error(); return 2; }
//   engine::ScriptPlayer player(std::move(script).value());
//   player.Attach(host.GetWorld());                       // before the frames run
//   host.Run();
//   return player.Finish();                               // 0 passed, 1 failed
//
// `shot FILE.png` saves a picture of the screen; with SetPictureFolder, every `dump` also saves
// one there, numbered in order: 01-LABEL.png, 02-LABEL.png, ... ("screen" without a label).
//
// The player must be destroyed before the world it is attached to.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "engine/input/Input.h"
#include "engine/script/Script.h"

namespace engine {

class World;

struct ScriptResult {
    bool finished = false;  // ended: passed, failed, or quit
    bool passed = false;
    int line = 0;         // the failing line (0 when none)
    std::string message;  // "FILE:LINE: COMMAND: reason"
    std::string dump;     // the screen at the failure
};

class ScriptPlayer final : public InputSource {
public:
    explicit ScriptPlayer(Script script);
    ~ScriptPlayer() override;
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    // Dumps go to `out` (standard output by default), failures to `err` (standard error).
    void SetOutput(std::ostream* out) { out_ = out; }
    void SetErrorOutput(std::ostream* err) { err_ = err; }
    // Where every dump also saves a picture of the screen (none by default).
    void SetPictureFolder(std::filesystem::path folder) { pictureFolder_ = std::move(folder); }

    // What plays a camera shot (`camera SHOT`); without one the line fails.
    void SetCameraShots(std::function<Status(const std::string&)> play) {
        cameraShots_ = std::move(play);
    }

    // Starts collecting the world's input (an InputCollector) and the log for `expect log`.
    void Attach(World& world);

    bool Finished() const { return result_.finished; }
    const ScriptResult& Result() const { return result_; }
    // After the run: a script that had not ended fails ("the run ended before the script
    // did"). Returns the exit code: 0 passed, 1 failed.
    int Finish();

    void Collect(InputFeed& feed) override;

private:
    enum class Step { Next, NextFrame, Running, Failed };
    Step Run(World& world, const ScriptCommand& c, InputFeed& feed);
    // The centre of the named object, where a touch reaches it; else why not (non-empty).
    std::string TouchPoint(World& world, const std::string& name, glm::vec2& at) const;
    Step Fail(const ScriptCommand& c, const std::string& why);
    void End(bool passed);
    std::string Dump() const;
    // Saves a picture of the screen; a failure is the step's.
    Step SavePicture(World& world, const ScriptCommand& c, const std::filesystem::path& path);

    class LogLines;
    Script script_;
    WorldHandle world_;  // the attached world (null once it is gone)
    std::unique_ptr<InputCollector> collector_;
    std::shared_ptr<LogLines> log_;
    std::function<Status(const std::string&)> cameraShots_;
    std::ostream* out_;
    std::ostream* err_;
    std::filesystem::path pictureFolder_;
    int dumps_ = 0;
    ScriptResult result_;
    std::size_t pc_ = 0;
    long framesSeen_ = 0;
    // The running command's state.
    int phase_ = 0;
    double startTime_ = 0.0;
    glm::vec2 dragFrom_{0.f}, dragTo_{0.f};  // the drag under way, in screen pixels
    int framesLeft_ = 0;
};

}  // namespace engine
