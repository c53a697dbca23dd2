// The AR camera: the delayed initialisation after the SDK's "initialised" (whatever its error
// code), finding the indicators, and switching the cameras and the placement objects.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "arsdk/session/ArCameraBehaviour.h"
#include "arsdk/session/ArSession.h"
#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/SceneFile.h"
#include "src/ar/ArCamera.h"
#include "src/ar/ArRegister.h"

namespace vireo {
namespace {

// Stand-ins for the rendering camera and the SDK's mid-air positioner.
struct TestCamera : engine::Component {
    // Nothing to describe: scenes create this by its type name and refer to it by id, without
    // setting fields.
    static void Describe(engine::TypeBuilder<TestCamera>&) {}
};
struct TestPositioner : engine::Component {
    static void Describe(engine::TypeBuilder<TestPositioner>&) {}
};

// What the controller does when the SDK has initialised: run the delayed initialisation on
// the AR camera, wait for it, then go on with start-up.
struct Controller : engine::Component {
    // Set only after DelayedInit has ended, so it tells the tests that start-up was not left
    // hanging.
    bool startupGoesOn = false;
    // Starts at a value that no scene here reports (they report 0 or 7), so a callback that never
    // came cannot pass for success.
    int errorCode = -100;
    static void Describe(engine::TypeBuilder<Controller>&) {}
    // The error code is recorded but not acted on: the delayed initialisation is started for a
    // failed session too.
    void ArSdkInitialized(int error) {
        errorCode = error;
        StartRoutine(AfterInit());
    }
    engine::Routine AfterInit() {
        ArCamera* cam = ArCamera::Instance.Get();
        // The routine is started on the AR camera, which therefore owns it; this component only
        // waits on the handle.
        engine::RoutineHandle h = cam->StartRoutine(cam->DelayedInit());
        co_await engine::WaitFor(h);
        startupGoesOn = true;
    }

protected:
    // The handler is added on waking, while the scene loads, so it is in place before the session
    // reports some frames later.
    void Awake() override {
        arsdk::ArSession::Initialized().Add(this, &Controller::ArSdkInitialized);
    }
    // Takes back what Awake added, so the event does not keep a pointer to a component that is
    // gone.
    void OnDestroy() override {
        arsdk::ArSession::Initialized().Remove(this, &Controller::ArSdkInitialized);
    }
};

// Two children of the camera hold the name "DefaultMidAirIndicator", the "(Clone)" one first, so
// the order of the search shows. The camera is at height 1.5 and the mid-air mediator at z = -3,
// so moving the indicator between them without keeping its world position would show as well.
constexpr const char* kScene = R"json({"objects": [
  {"name": "Controller", "components": [{"type": "Controller"}]},
  {"name": "ARCamera", "transform": {"position": [0, 1.5, 0]}, "components": [
     {"type": "TestCamera", "id": "camera"},
     {"type": "ArCameraBehaviour"},
     {"type": "ArCamera", "fields": {"arCamera": {"ref": "camera"},
                                     "planePositioningBehaviourMediator": {"ref": "plane"},
                                     "midAirPositioningBehaviourMediator": {"ref": "midAir"},
                                     "midAirPositionerBehaviour": {"ref": "positioner"}}}],
   "children": [
     {"name": "Helper"},
     {"name": "DefaultMidAirIndicator (Clone)", "transform": {"position": [0, 0, 2]}},
     {"name": "DefaultMidAirIndicator"}]},
  {"name": "PlaneMediator", "components": [
     {"type": "ContentPositioningBehaviourMediator", "id": "plane"}],
   "children": [{"name": "PlaneFinder"}, {"name": "DefaultPlaneIndicator"}]},
  {"name": "MidAirMediator", "transform": {"position": [0, 0, -3]}, "components": [
     {"type": "ContentPositioningBehaviourMediator", "id": "midAir"}]},
  {"name": "MidAirPositioner", "components": [{"type": "TestPositioner", "id": "positioner"}]}
]})json";

// Sixty of these make one second, the wait inside DelayedInit; the frame counts in the tests are
// chosen around that.
constexpr double kFrame = 1 / 60.;

struct ArCameraScene : ::testing::Test {
    engine::World world;
    ArCamera* cam = nullptr;
    TestCamera* camera = nullptr;
    arsdk::ArCameraBehaviour* sdk = nullptr;
    Controller* controller = nullptr;

    // Types must be registered before Load, since the scene text names its components by these
    // strings.
    ArCameraScene() {
        RegisterArComponents();
        RegisterArComponents();  // again: nothing changes
        engine::RegisterComponent<TestCamera>("TestCamera");
        engine::RegisterComponent<TestPositioner>("TestPositioner");
        engine::RegisterComponent<Controller>("Controller");
    }

    // A failed ASSERT here leaves only this function, not the test that called it. Loading wakes
    // the components, so ArCamera::Instance can be read straight afterwards.
    void Load(const char* json) {
        const auto roots = engine::LoadScene(world, json, "ar.json", nullptr);
        // A failed load is turned into an empty list, so one check covers both an error and a
        // scene without roots.
        ASSERT_FALSE(roots.value_or({}).empty()) << roots.error();
        cam = ArCamera::Instance.Get();
        ASSERT_NE(cam, nullptr);
        camera = cam->GetGameObject().GetComponent<TestCamera>();
        sdk = arsdk::ArCameraBehaviour::Instance.Get();
        // Not asserted, because a scene may have no Controller; the pointer then stays null.
        if (auto* o = world.Find("Controller")) controller = o->GetComponent<Controller>();
    }
    engine::GameObject* Object(const char* path) { return world.Find(path); }
};

// Follows the whole chain: the session reports, Controller starts DelayedInit, a second passes,
// the indicators are found, and Disable switches everything off. The frame counts are split so
// that the state just before and just after the delay can both be seen.
TEST_F(ArCameraScene, DelayedInitFindsTheIndicatorsThenSwitchesEverythingOff) {
    Load(kScene);
    engine::GameObject* indicator = Object("ARCamera/DefaultMidAirIndicator (Clone)");
    ASSERT_NE(indicator, nullptr);
    auto* planeMediator = Object("PlaneMediator");
    auto* positioner = Object("MidAirPositioner");

    // The SDK reports "initialised" a few frames after the camera behaviour was created.
    world.RunFrames(arsdk::ArSession::kInitialisationFrames, kFrame);
    ASSERT_EQ(controller->errorCode, 0);
    EXPECT_TRUE(arsdk::ArSession::IsRunning());

    // Nothing happens during the first second.
    world.RunFrames(54, kFrame);
    // 54 frames are 0.9 seconds, still inside the delay, so both cameras are as the scene made
    // them.
    EXPECT_FALSE(cam->midAirFinder);
    EXPECT_TRUE(camera->Enabled());
    EXPECT_TRUE(sdk->Enabled());
    EXPECT_FALSE(controller->startupGoesOn);

    // Eight more frames make 62, about 1.03 seconds, just past the delay.
    world.RunFrames(8, kFrame);
    EXPECT_TRUE(controller->startupGoesOn);
    // The first child whose name holds the indicator's name, now under the mid-air mediator
    // at the same world position.
    ASSERT_EQ(cam->midAirFinder, indicator);
    EXPECT_EQ(indicator->GetTransform().Parent(), &Object("MidAirMediator")->GetTransform());
    // The camera's (0, 1.5, 0) plus the child's (0, 0, 2) gives (0, 1.5, 2). Had the local
    // position been kept under the new parent, the result would be (0, 0, -1).
    EXPECT_LT(glm::distance(indicator->GetTransform().Position(), glm::vec3(0, 1.5f, 2)), 1e-5f);
    EXPECT_EQ(cam->planeFinder, &planeMediator->GetTransform().GetChild(0)->GetGameObject());
    EXPECT_EQ(cam->planeFinder->Name(), "PlaneFinder");

    // Disable(): placement objects off, both cameras off, the session no longer runs.
    EXPECT_FALSE(planeMediator->ActiveSelf());
    EXPECT_FALSE(positioner->ActiveSelf());
    EXPECT_FALSE(indicator->ActiveSelf());
    // ActiveSelf is the object's own flag, so it stays true although the parent above it is now
    // switched off.
    EXPECT_TRUE(cam->planeFinder->ActiveSelf()) << "the plane finder itself is left alone";
    EXPECT_FALSE(camera->Enabled());
    EXPECT_FALSE(sdk->Enabled());
    EXPECT_FALSE(cam->isMidAir);
    EXPECT_FALSE(arsdk::ArSession::IsRunning());
}

TEST_F(ArCameraScene, StartUpGoesOnWhenTheSdkReportsAnError) {
    // Set before the scene loads, so the session created by it already has the code to report.
    arsdk::ArSession::SetForcedErrorCode(7);
    Load(kScene);
    // 65 frames after the report are about 1.08 seconds, enough for the delay to run out.
    world.RunFrames(arsdk::ArSession::kInitialisationFrames + 65, kFrame);
    EXPECT_EQ(controller->errorCode, 7);
    EXPECT_TRUE(controller->startupGoesOn);
    EXPECT_EQ(cam->midAirFinder->Name(), "DefaultMidAirIndicator (Clone)");
    EXPECT_FALSE(camera->Enabled());

    // The camera can be switched on, but a failed session never runs.
    cam->Enable();
    EXPECT_TRUE(camera->Enabled());
    EXPECT_TRUE(sdk->Enabled());
    EXPECT_FALSE(arsdk::ArSession::IsRunning());
}

// The child's name lacks "Default", so it does not match; the plane mediator has no children and
// the mid-air references are not set. DelayedInit must still reach its end and switch off what is
// there.
TEST_F(ArCameraScene, MissingIndicatorsAndMediatorsAreTolerated) {
    Load(R"({"objects": [
      {"name": "ARCamera", "components": [{"type": "TestCamera", "id": "camera"},
         {"type": "ArCamera", "fields": {"arCamera": {"ref": "camera"},
                                         "planePositioningBehaviourMediator": {"ref": "plane"}}}],
       "children": [{"name": "MidAirIndicator"}]},
      {"name": "PlaneMediator", "components": [
         {"type": "ContentPositioningBehaviourMediator", "id": "plane"}]}]})");
    engine::GameObject* planeMediator = Object("PlaneMediator");
    // With no Controller in the scene, the test has to start the routine itself.
    engine::RoutineHandle h = cam->StartRoutine(cam->DelayedInit());
    world.RunFrames(61, kFrame);
    // A finished routine shows that the missing objects did not leave it waiting.
    EXPECT_FALSE(cam->IsRoutineRunning(h));
    EXPECT_FALSE(cam->midAirFinder);
    EXPECT_FALSE(cam->planeFinder);
    // An object that was not taken as the indicator is not switched off either.
    EXPECT_TRUE(Object("ARCamera/MidAirIndicator")->ActiveSelf());
    EXPECT_FALSE(planeMediator->ActiveSelf());
    EXPECT_FALSE(camera->Enabled());

    cam->Enable();  // no SDK behaviour in this scene: the AR camera alone
    EXPECT_TRUE(camera->Enabled());
}

TEST_F(ArCameraScene, EnableSwitchesTheCamerasOnAndDisableEndsPlacement) {
    Load(kScene);
    auto* planeMediator = Object("PlaneMediator");
    auto* positioner = Object("MidAirPositioner");
    world.RunFrames(arsdk::ArSession::kInitialisationFrames + 65, kFrame);
    ASSERT_TRUE(controller->startupGoesOn);

    cam->Enable();
    EXPECT_TRUE(camera->Enabled());
    EXPECT_TRUE(sdk->Enabled());
    EXPECT_TRUE(arsdk::ArSession::IsRunning());
    EXPECT_FALSE(planeMediator->ActiveSelf()) << "Enable arms no placement";

    // A mid-air placement under way, then the session stops.
    cam->isMidAir = true;
    planeMediator->SetActive(true);
    positioner->SetActive(true);
    cam->midAirFinder->SetActive(true);
    // Disable is looked up by name and invoked through the type registry, so the test also fails
    // if ArCamera no longer describes it under that name.
    const engine::MethodInfo* disable = engine::TypeRegistry::Of(*cam)->FindMethod("Disable");
    ASSERT_NE(disable, nullptr);
    disable->invoke(*cam, engine::Value());
    EXPECT_FALSE(cam->isMidAir);
    EXPECT_FALSE(planeMediator->ActiveSelf());
    EXPECT_FALSE(positioner->ActiveSelf());
    EXPECT_FALSE(cam->midAirFinder->ActiveSelf());
    EXPECT_FALSE(camera->Enabled());
    EXPECT_FALSE(sdk->Enabled());
    EXPECT_FALSE(arsdk::ArSession::IsRunning());

    // A destroyed positioner or indicator is skipped.
    world.Destroy(positioner);
    world.Destroy(cam->midAirFinder.Get());
    // A frame passes before the camera is used again, so the removal is over when Disable meets
    // the two references.
    world.RunFrame(kFrame);
    cam->Enable();
    cam->Disable();
    EXPECT_FALSE(camera->Enabled());
}

TEST(ArCameraInstance, IsTheLastCreatedAndClearsWhenDestroyed) {
    engine::World world;
    auto* first = world.CreateObject("A")->AddComponent<ArCamera>();
    EXPECT_EQ(ArCamera::Instance, first);
    auto* second = world.CreateObject("B")->AddComponent<ArCamera>();
    EXPECT_EQ(ArCamera::Instance, second);
    world.Destroy(&second->GetGameObject());
    world.RunFrame(kFrame);
    // Object "A" still has its ArCamera, yet Instance is empty: it does not fall back to an
    // earlier camera.
    EXPECT_FALSE(ArCamera::Instance);
}

}  // namespace
}  // namespace vireo
