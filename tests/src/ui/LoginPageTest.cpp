// The login page's buttons: skipping slides forward to the configured page without a return
// link; the social-login button does nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/UiQuery.h"
#include "src/ui/LoginPage.h"
#include "src/ui/PageRegister.h"

namespace vireo {
namespace {

// Loads a canvas with a page navigator and two full-screen pages from scene text, then presses the
// login page's buttons through the onClick bindings that the scene declares. The fixture registers
// the component types, loads the scene and runs one frame before it looks up the navigator and the
// pages. The test makes both presses in the same world, so the second press starts from the state
// that the first had to leave unchanged. The slide lasts 0.25 s and frames are 0.125 s, so it
// spans two frames.
const char* kLogin = R"({"objects": [
 {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}, {"type": "GraphicRaycaster"}],
  "children": [
   {"name": "Pages", "components": [
      {"type": "RectTransform", "id": "root", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "PageHandler", "id": "handler", "fields": {"pageRoot": {"ref": "root"}, "startPage": {"ref": "login"},
                                                          "pageAnimationTime": 0.25}}],
    "children": [
     {"name": "Login", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Canvas"}, {"type": "GraphicRaycaster"}, {"type": "Page", "id": "login"},
        {"type": "LoginPage", "id": "loginPage", "fields": {"pageHandler": {"ref": "handler"},
                                                            "onLoginPage": {"ref": "categories"},
                                                            "categoriesListPage": {"ref": "categories"}}}],
      "children": [
       {"name": "Skip", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Button", "events": {"onClick": [{"target": "loginPage", "method": "SkipLogin"}]}}]},
       {"name": "Facebook", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Button", "events": {"onClick": [{"target": "loginPage", "method": "LoginWithFacebook"}]}}]}]},
     {"name": "Categories", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Canvas"}, {"type": "GraphicRaycaster"}, {"type": "Page", "id": "categories"}]}]}]}]})";

struct Login : ::testing::Test {
    engine::World world;
    PageHandler* handler = nullptr;
    Page* login = nullptr;
    Page* categories = nullptr;

    Login() {
        RegisterPageComponents();
        // The pages stretch over the whole root, so this width is also the slide distance: the
        // entering page starts at x = 800.
        engine::Screen::SetSize(800, 1600);
        const auto roots = engine::LoadScene(world, kLogin, "login.json", nullptr);
        EXPECT_EQ(roots.value_or({}).size(), 1u) << roots.error();
        // The navigator takes up its startPage in this frame; without it there would be no current
        // page to slide away from.
        world.RunFrame(0.125);
        handler = engine::FindUiObject(world, "Canvas/Pages")->GetComponent<PageHandler>();
        login = engine::FindUiObject(world, "Pages/Login")->GetComponent<Page>();
        categories = engine::FindUiObject(world, "Pages/Categories")->GetComponent<Page>();
    }
    // Presses the Button component directly, with no tap position or raycast, so the page layout
    // has no influence on the result.
    void Press(const std::string& button) {
        engine::FindUiObject(world, "Login/" + button)->GetComponent<engine::Button>()->Press();
    }
};

TEST_F(Login, SkipSlidesForwardWithoutAReturnLink) {
    // Has to come before Skip: only while the login page is still current can the test show that
    // this button changes nothing.
    Press("Facebook");
    EXPECT_FALSE(handler->IsOpeningPage());
    EXPECT_EQ(handler->LastOpenedPage(), login);

    Press("Skip");
    EXPECT_TRUE(handler->IsOpeningPage());
    EXPECT_EQ(categories->pageRectTransform->anchoredPosition.x, 800.f);  // enters from the right
    // Two frames of 0.125 s cover the 0.25 s slide and the third ends the open.
    world.RunFrames(3, 0.125);
    EXPECT_FALSE(handler->IsOpeningPage());
    EXPECT_EQ(handler->LastOpenedPage(), categories);
    EXPECT_EQ(categories->previousPage.Get(), nullptr);
    handler->GoBack();  // nothing to go back to
    EXPECT_FALSE(handler->IsOpeningPage());
}

}  // namespace
}  // namespace vireo
