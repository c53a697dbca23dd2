/*
 * From the second frame on, Collect runs commands of script_ until one of them needs a frame to
 * pass; pc_ points at the current command and phase_ tells how far it has come. Run carries out
 * one command and answers with a Step, by which Collect goes on at once, moves on next frame,
 * returns to the same command or stops. Commands that touch a named object ask TouchPoint first,
 * so a hidden or covered object fails the line instead of getting the touch. Fail and End record
 * the outcome in result_, which Finish turns into the exit code. Attach has to come first, since
 * it registers the input source and the log sink.
 */
#include "engine/script/ScriptPlayer.h"

#include <fmt/core.h>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/LinkHandler.h"
#include "engine/device/LocationService.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/UiDump.h"
#include "engine/ui/UiQuery.h"

namespace engine {
namespace {

// A pinch also uses the next number, kTapFinger + 1, for its second finger.
constexpr int kTapFinger = 0;
constexpr float kPinchStartDistance = 200.f;  // pixels between the two fingers at the start
// Durations are floats compared with a double clock: 0.1f is really 0.1000000015, so without the
// slack a clock exactly 0.1 s on would miss the mark and cost one more frame.
constexpr double kTimeSlack = 1e-6;           // seconds

// The format drops trailing zeros: (540, 960.5), not (540.000000, 960.500000).
std::string Point(glm::vec2 p) {
    return fmt::format("({:g}, {:g})", p.x, p.y);
}

// True when both are the same object or one is an ancestor of the other, found by climbing the
// parents from each side in turn. Siblings do not count.
bool IsRelated(const GameObject* a, const GameObject* b) {
    for (const GameObject* o = a; o; o = o->Parent()) {
        if (o == b) return true;
    }
    for (const GameObject* o = b; o; o = o->Parent()) {
        if (o == a) return true;
    }
    return false;
}

}  // namespace

// Keeps the run's log lines for `expect log`.
class ScriptPlayer::LogLines final : public LogSink {
public:
    // Keeps the message alone, so `expect log` cannot match other fields of the record. The lock
    // lets one thread log while another searches.
    void Write(const LogRecord& record) override {
        std::lock_guard lock(mutex_);
        lines_.push_back(record.message);
    }
    // A plain substring search, case included. An empty text matches as soon as one line has been
    // kept.
    bool Contains(std::string_view text) const {
        std::lock_guard lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

ScriptPlayer::ScriptPlayer(Script script)
    : script_(std::move(script)), out_(&std::cout), err_(&std::cerr) {}

// The source is removed first, so that Input holds no pointer to a player whose members are going
// away. log_ is null if Attach was not called.
ScriptPlayer::~ScriptPlayer() {
    Input::RemoveSource(this);
    collector_.reset();
    if (log_) Log::RemoveSink(log_.get());
}

// Keeps a handle, not a pointer, so later calls can notice that the world is gone. Lines logged
// before this point are not seen by `expect log`.
void ScriptPlayer::Attach(World& world) {
    world_ = world.Handle();
    collector_ = std::make_unique<InputCollector>(world);
    log_ = std::make_shared<LogLines>();
    Log::AddSink(log_);
    Input::AddSource(this);
}

// The line is 0 when every command was done but no further frame came in which Collect could
// record the pass. A second call prints nothing more and returns the same code.
int ScriptPlayer::Finish() {
    if (!result_.finished) {
        const int line = pc_ < script_.commands.size() ? script_.commands[pc_].line : 0;
        result_.line = line;
        result_.message =
            fmt::format("{}:{}: the run ended before the script did", script_.fileName, line);
        result_.dump = Dump();
        result_.finished = true;
        result_.passed = false;
        if (err_) *err_ << result_.message << "\n" << result_.dump << std::flush;
    }
    return result_.passed ? 0 : 1;
}

// Once finished is set, Collect does nothing more, even if the world runs further frames before it
// quits.
void ScriptPlayer::End(bool passed) {
    result_.finished = true;
    result_.passed = passed;
    if (World* world = World::Resolve(world_)) world->RequestQuit();
    if (passed) Log::Info("Script {0} passed", script_.fileName);
}

// Empty when the world is gone. The links line is added only when some were opened, as in "links
// opened: A B".
std::string ScriptPlayer::Dump() const {
    World* world = World::Resolve(world_);
    if (!world) return {};
    std::string d = DumpScreen(*world);
    const auto& links = LinkHandler::OpenedUrls();
    if (!links.empty()) {
        d += "links opened:";
        for (const std::string& l : links) d += " " + l;
        d += "\n";
    }
    return d;
}

// Builds a message such as "demo.script:12: tap Play: no object named 'Play'". The screen is
// dumped before End asks the world to quit. The returned Failed makes Collect stop with pc_ still
// at this command.
ScriptPlayer::Step ScriptPlayer::Fail(const ScriptCommand& c, const std::string& why) {
    result_.line = c.line;
    result_.message = fmt::format("{}:{}: {}: {}", script_.fileName, c.line, c.source, why);
    result_.dump = Dump();
    if (err_) *err_ << result_.message << "\n" << result_.dump << std::flush;
    End(false);
    return Step::Failed;
}

void ScriptPlayer::Collect(InputFeed& feed) {
    World* world = World::Resolve(world_);
    if (!world || result_.finished) return;
    // The first frame runs untouched: the scene's components start in it.
    if (++framesSeen_ == 1) return;
    // The commands below look at rectangles, visibility and touch targets, so the canvases are
    // updated before the first of them runs.
    EventSystem::Ensure(*world);
    Canvas::ForceUpdateCanvases(*world);
    // Several commands can run in one frame: two `expect` lines followed by a `tap` are checked,
    // and the finger pressed, in the same call.
    while (!result_.finished) {
        if (pc_ >= script_.commands.size()) {
            End(true);
            return;
        }
        const Step s = Run(*world, script_.commands[pc_], feed);
        // Running leaves pc_ and phase_ as they are, so the next frame resumes the same command
        // where it stopped.
        if (s == Step::Running || s == Step::Failed) return;
        ++pc_;
        // Commands take phase 0 to mean "not started", so this must be reset before the next one
        // runs.
        phase_ = 0;
        // The world gets a frame to react to the input just fed before the next command looks at
        // the screen.
        if (s == Step::NextFrame) return;
    }
}

// Passes three tests in turn: the object exists, it is visible, and a raycast at the centre of its
// visible rectangle reaches it. `at` is written before the raycast, so it can hold a point even
// when a reason is returned; callers must check the reason first.
std::string ScriptPlayer::TouchPoint(World& world, const std::string& name, glm::vec2& at) const {
    GameObject* target = FindUiObject(world, name);
    if (!target) return "no object named '" + name + "'";
    const UiVisibility v = InspectUi(*target);
    if (!v.visible) return "'" + name + "' is not visible: " + v.reason;
    at = v.visibleRect.Center();
    const UiHit hit = RaycastUi(world, at);
    if (!hit.object)
        return "nothing at the centre of '" + name + "' " + Point(at) + " takes touches";
    // A hit on a relative is accepted, so naming a button works when its label is hit, and naming
    // the label works when the button is.
    if (!IsRelated(hit.object, target))
        return "the touch at " + Point(at) + " would reach '" + hit.object->Name() +
               "', which covers '" + name + "'";
    return {};
}

// Both capturing and writing can fail, and either ends the run through Fail. On success the script
// goes on in the same frame.
ScriptPlayer::Step ScriptPlayer::SavePicture(World& world, const ScriptCommand& c,
                                             const std::filesystem::path& path) {
    auto picture = Screenshot::Capture(world);
    if (!picture) return Fail(c, "no picture of the screen: " + picture.error());
    if (Status written = Screenshot::WritePng(*picture, path); !written)
        return Fail(c, written.error());
    return Step::Next;
}

// Does one frame's share of a command. Commands that last longer keep their progress in phase_,
// startTime_, dragFrom_, dragTo_ and framesLeft_, which belong to the running command alone.
ScriptPlayer::Step ScriptPlayer::Run(World& world, const ScriptCommand& c, InputFeed& feed) {
    const double now = world.GetTime().RealtimeSinceStartup();
    switch (c.action) {
        case ScriptAction::TapName:
        case ScriptAction::TapPoint: {
            // The release comes one frame after the press. It is handled before any lookup, so a
            // tap still completes when the press made the object disappear.
            if (phase_ == 1) {
                feed.Release(kTapFinger);
                return Step::NextFrame;
            }
            glm::vec2 at = c.from;
            if (c.action == ScriptAction::TapName) {
                const std::string why = TouchPoint(world, c.name, at);
                if (!why.empty()) return Fail(c, why);
            }
            feed.Press(kTapFinger, at);
            phase_ = 1;
            return Step::Running;
        }
        // Phase 0 presses, phase 1 moves the finger and phase 2 lifts it.
        case ScriptAction::Drag: {
            if (phase_ == 0) {
                dragFrom_ = c.from;
                dragTo_ = c.to;
                if (!c.name.empty()) {
                    const std::string why = TouchPoint(world, c.name, dragFrom_);
                    if (!why.empty()) return Fail(c, why);
                    // With a named object, c.to is a move and not a point: from a centre at (540,
                    // 960), a move of (0, -300) ends at (540, 660).
                    dragTo_ = dragFrom_ + c.to;
                }
                feed.Press(kTapFinger, dragFrom_);
                startTime_ = now;
                phase_ = 1;
                return Step::Running;
            }
            if (phase_ == 2) {
                feed.Release(kTapFinger);
                return Step::NextFrame;
            }
            // The part of the way done by now: 0.2 s into a 0.5 s drag f is 0.4, so a finger going
            // from x 100 to x 600 is at 300. The cap keeps a late frame from overshooting, and
            // zero seconds jumps to the end without a division.
            const float f = c.seconds > 0.f
                                ? static_cast<float>(std::min(1.0, (now - startTime_) / c.seconds))
                                : 1.f;
            feed.Press(kTapFinger, dragFrom_ + (dragTo_ - dragFrom_) * f);
            // The finger stays down at its end point for this frame and is lifted in the next one.
            if (f >= 1.f) phase_ = 2;
            return Step::Running;
        }
        case ScriptAction::Pinch: {
            // Sets the fingers side by side, each half the distance from the centre, which
            // dragFrom_ holds here: around (540, 960), a distance of 200 puts them at x 440 and x
            // 640.
            auto place = [&](float distance) {
                feed.Press(kTapFinger, dragFrom_ - glm::vec2(distance * 0.5f, 0.f));
                feed.Press(kTapFinger + 1, dragFrom_ + glm::vec2(distance * 0.5f, 0.f));
            };
            if (phase_ == 0) {
                dragFrom_ = c.from;
                if (!c.name.empty()) {
                    const std::string why = TouchPoint(world, c.name, dragFrom_);
                    if (!why.empty()) return Fail(c, why);
                }
                place(kPinchStartDistance);
                startTime_ = now;
                phase_ = 1;
                return Step::Running;
            }
            if (phase_ == 2) {
                feed.Release(kTapFinger);
                feed.Release(kTapFinger + 1);
                return Step::NextFrame;
            }
            const float f = c.seconds > 0.f
                                ? static_cast<float>(std::min(1.0, (now - startTime_) / c.seconds))
                                : 1.f;
            // The distance grows evenly from 200 pixels: with factor 2 it is 300 halfway and 400
            // at the end; with factor 0.5 it ends at 100.
            place(kPinchStartDistance * (1.f + (c.factor - 1.f) * f));
            if (f >= 1.f) phase_ = 2;
            return Step::Running;
        }
        case ScriptAction::Type: {
            InputField* field = nullptr;
            if (!c.name.empty()) {
                GameObject* target = FindUiObject(world, c.name);
                if (!target) return Fail(c, "no object named '" + c.name + "'");
                field = target->GetComponent<InputField>();
                if (!field) return Fail(c, "'" + c.name + "' has no text input");
                const UiVisibility v = InspectUi(*target);
                if (!v.interactable || field->readOnly)
                    return Fail(c, "'" + c.name + "' does not take input now" +
                                       (v.visible ? std::string() : ": " + v.reason));
                // The field is activated before the text is fed, because typed text goes to the
                // input that has the focus.
                field->ActivateInputField();
            } else if (!(field = InputField::Focused())) {
                return Fail(c, "no text input has the focus (tap one, or name it: type NAME TEXT)");
            }
            feed.Type(c.text);
            return Step::NextFrame;
        }
        // Like a tap, the key is down for one frame and comes up in the next.
        case ScriptAction::KeyBack:
            if (phase_ == 0) {
                feed.KeyDown(kBackKey);
                phase_ = 1;
                return Step::Running;
            }
            feed.KeyUp(kBackKey);
            return Step::NextFrame;
        // The first call also does the comparison, so a wait of 0 seconds costs no frame.
        case ScriptAction::Wait:
            if (phase_ == 0) {
                startTime_ = now;
                phase_ = 1;
            }
            return now + kTimeSlack >= startTime_ + c.seconds ? Step::Next : Step::Running;
        // `frames 2` returns Running twice; the third call finds 0 left, and the next command runs
        // in that same frame.
        case ScriptAction::Frames:
            if (phase_ == 0) {
                framesLeft_ = c.frames;
                phase_ = 1;
            }
            if (framesLeft_ == 0) return Step::Next;
            --framesLeft_;
            return Step::Running;
        case ScriptAction::UntilVisible:
        case ScriptAction::UntilHidden: {
            if (phase_ == 0) {
                startTime_ = now;
                phase_ = 1;
            }
            // Looked up anew in each frame, since the object may be created or destroyed during
            // the wait.
            GameObject* target = FindUiObject(world, c.name);
            UiVisibility v;
            if (target) v = InspectUi(*target);
            const bool wantVisible = c.action == ScriptAction::UntilVisible;
            // Tested before the timeout, so a change seen in the last frame still passes, and a
            // timeout of 0 makes one check.
            if (v.visible == wantVisible) return Step::Next;
            if (now + kTimeSlack >= startTime_ + c.seconds) {
                if (!wantVisible)
                    return Fail(
                        c, fmt::format("'{}' is still visible after {:g} s", c.name, c.seconds));
                return Fail(c, fmt::format("'{}' did not become visible within {:g} s: {}", c.name,
                                           c.seconds,
                                           target ? v.reason : "there is no object of that name"));
            }
            return Step::Running;
        }
        case ScriptAction::Clear: {
            GameObject* target = FindUiObject(world, c.name);
            if (!target) return Fail(c, "no object named '" + c.name + "'");
            auto* field = target->GetComponent<InputField>();
            if (!field) return Fail(c, "'" + c.name + "' has no text input");
            // Set on the field itself, not fed as input, so this command does not ask for the
            // focus.
            field->SetText("");
            return Step::NextFrame;
        }
        case ScriptAction::Location:
            if (c.off) {
                LocationService::SetUserEnabled(false);
            } else {
                // Giving a position also turns the service on again after an earlier `location
                // off`. x is the latitude and y the longitude.
                LocationService::SetUserEnabled(true);
                LocationService::SetPosition(c.from.x, c.from.y);
            }
            return Step::Next;
        case ScriptAction::Camera: {
            // Calling an empty std::function would throw; this makes it an ordinary failed line.
            if (!cameraShots_) return Fail(c, "no camera in this run plays shots");
            if (Status played = cameraShots_(c.name); !played) return Fail(c, played.error());
            return Step::Next;
        }
        case ScriptAction::ExpectVisible:
        case ScriptAction::ExpectHidden: {
            GameObject* target = FindUiObject(world, c.name);
            // A missing object fails `expect hidden` too, so a misspelt name cannot pass as
            // hidden. Both checks look once and do not wait.
            if (!target) return Fail(c, "no object named '" + c.name + "'");
            const UiVisibility v = InspectUi(*target);
            if (c.action == ScriptAction::ExpectVisible && !v.visible)
                return Fail(c, "'" + c.name + "' is not visible: " + v.reason);
            if (c.action == ScriptAction::ExpectHidden && v.visible)
                return Fail(c, fmt::format("'{}' is visible at @{:.0f},{:.0f} {:.0f}x{:.0f}",
                                           c.name, v.visibleRect.x, v.visibleRect.y,
                                           v.visibleRect.width, v.visibleRect.height));
            return Step::Next;
        }
        case ScriptAction::ExpectText:
            if (!IsTextShown(world, c.text))
                return Fail(c, "no text on screen contains \"" + c.text + "\"");
            return Step::Next;
        case ScriptAction::ExpectLog:
            if (!log_ || !log_->Contains(c.text))
                return Fail(c, "no log line contains \"" + c.text + "\"");
            return Step::Next;
        case ScriptAction::Dump:
            if (out_) *out_ << Dump() << std::flush;
            // Counted even without a picture folder, so the number is the dump's place in the run:
            // the third, labelled menu, is saved as 03-menu.png.
            ++dumps_;
            if (pictureFolder_.empty()) return Step::Next;
            return SavePicture(world, c,
                               pictureFolder_ / fmt::format("{:02}-{}.png", dumps_,
                                                            c.name.empty() ? "screen" : c.name));
        case ScriptAction::Shot:
            return SavePicture(world, c, c.text);
        case ScriptAction::Quit:
            // End has set finished, so the loop in Collect stops although this returns Next.
            End(true);
            return Step::Next;
    }
    return Step::Next;
}

}  // namespace engine
