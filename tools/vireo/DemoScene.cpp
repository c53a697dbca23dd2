/*
 * Builds two objects: one turns at a steady rate, the other watches it and logs its heading every
 * second. The watcher also keeps a run count in the settings store, and creates and destroys a
 * short-lived object on each round. Its totals are logged when the application quits.
 */
#include "tools/vireo/DemoScene.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/SystemLanguage.h"
#include "src/localisation/LanguageManager.h"

namespace vireo {
namespace {

using engine::Log;
using engine::Routine;

// Turns its object at a fixed speed.
class Spinner : public engine::Component {
public:
    float degreesPerSecond = 90.f;

protected:
    void Update() override {
        // Scaling by the frame time makes the speed independent of the frame rate: at 90 degrees
        // per second a frame of 0.02 s turns the object by 1.8 degrees.
        GetTransform().Rotate({0.f, degreesPerSecond * GetTime().DeltaTime(), 0.f});
    }
};

// Counts the runs in the settings store and narrates the scene once a second.
class Narrator : public engine::Component {
public:
    engine::Ref<engine::GameObject> spinner;

protected:
    void Awake() override {
        runs_ = engine::Settings::GetInt("demo_runs") + 1;
        engine::Settings::SetInt("demo_runs", runs_);
        Log::Info("Demo run {0} starts", runs_);
        Log::Info("Language {0}: \"{1}\"",
                  engine::SystemLanguageName(LanguageManager::CurrentLanguage()),
                  LanguageManager::GetText("message_downloadManifest"));
    }
    void Start() override { (void)StartRoutine(Tell()); }
    void OnApplicationQuit() override {
        Log::Info("Demo ends after {0} frames and {1:.2f} seconds; {2} spark(s) came and went",
                  GetTime().FrameCount(), GetTime().RealtimeSinceStartup(), sparks_);
    }

private:
    // Loops without an end of its own; it finishes when the spinner reference is no longer set.
    // That is tested after each wait and before the reference is used, since the object may have
    // gone in the meantime.
    Routine Tell() {
        for (int second = 1;; ++second) {
            co_await engine::WaitSeconds(1.f);
            if (!spinner) co_return;
            const float yaw = spinner->GetTransform().EulerAngles().y;
            Log::Info("At {0:.2f} s the spinner faces {1:.0f} degrees",
                      GetTime().RealtimeSinceStartup(), yaw);
            // A short-lived object each second, destroyed at the end of the next frame.
            engine::GameObject* spark = GetWorld().CreateObject("Spark " + std::to_string(second));
            co_await engine::NextFrame();
            GetWorld().Destroy(spark);
            // Counted only after the destruction was requested, so a spark still waiting for its
            // frame when the run ends is not in the total.
            ++sparks_;
        }
    }
    int runs_ = 0;
    int sparks_ = 0;
};

}  // namespace

void BuildDemoScene(engine::World& world) {
    engine::GameObject* spinner = world.CreateObject("Spinner");
    spinner->AddComponent<Spinner>();
    engine::GameObject* narrator = world.CreateObject("Narrator");
    // The reference is set after the component is added, so Awake must not rely on it. Tell first
    // reads it after a one-second wait.
    narrator->AddComponent<Narrator>()->spinner = spinner;
}

}  // namespace vireo
