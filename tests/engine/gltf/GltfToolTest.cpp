// vireo-bundle with models: a folder's .gltf and .glb files are packed as "model" assets and
// verify decodes them.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/GameObject.h"
#include "tests/engine/content/BundleFixtures.h"
#include "tests/engine/gltf/GltfFixtures.h"
#include "tests/support/Process.h"

namespace engine::test {
namespace {

struct ToolRun {
    int code;
    std::string output;
};
// Runs the bundler as a child process and returns its exit code with its output. The binary's path
// goes in front of the arguments, and the output is read only after Wait has returned.
ToolRun Tool(std::vector<std::string> args) {
    args.insert(args.begin(), VIREO_BUNDLE_BINARY);
    vireo::test::Process p(args);
    const int code = p.Wait();
    return {code, p.Output()};
}
// The words of the line of `text` that starts with `start` (none: no words).
std::vector<std::string> LineWords(const std::string& text, const std::string& start) {
    std::istringstream lines(text);
    std::vector<std::string> words;
    for (std::string line; std::getline(lines, line);) {
        // A plain prefix test, so callers end the name with a space: "Cube " matches the row of
        // Cube but not that of a longer name such as "Cubes".
        if (!line.starts_with(start)) continue;
        std::istringstream in(line);
        for (std::string w; in >> w;) words.push_back(w);
        break;
    }
    return words;
}

TEST_F(ModelTest, VireoBundlePacksAndVerifiesModels) {
    const auto src = dir.Path() / "lamp";
    std::filesystem::create_directories(src / "buffers");
    const GltfDoc doc = CubeDoc();
    WriteFile(src / "Cube.gltf", doc.Gltf("buffers/cube.bin"));
    WriteFile(src / "buffers" / "cube.bin", doc.bin);
    WriteFile(src / "Solid.GLB", doc.Glb());
    GltfDoc broken = CubeDoc();
    // Node 0 names itself as its child, so a walk of the tree comes back to it. The JSON stays
    // well formed; the fault shows only when the model is decoded.
    broken.json["nodes"][0]["children"] = {0};
    WriteFile(src / "Broken.glb", broken.Glb());
    const std::string out = (dir.Path() / "lamp.bundle").string();

    ToolRun pack = Tool({"pack", src.string(), "-o", out});
    // Packing succeeds even with the broken model in the folder: its error comes out in verify.
    ASSERT_EQ(pack.code, 0) << pack.output;
    ToolRun list = Tool({"list", out});
    using Words = std::vector<std::string>;
    EXPECT_EQ(LineWords(list.output, "Cube "), (Words{"Cube", "model", "1014", "assets/Cube.gltf"}))
        << list.output;
    // The upper-case extension still makes it a model, and the asset's name drops it.
    EXPECT_EQ(LineWords(list.output, "Solid "),
              (Words{"Solid", "model", "1860", "assets/Solid.GLB"}))
        << list.output;
    // The buffer is an asset of its own, its folder kept in the name.
    EXPECT_EQ(LineWords(list.output, "buffers/cube "),
              (Words{"buffers/cube", "bytes", "840", "assets/buffers/cube.bin"}))
        << list.output;

    ToolRun verify = Tool({"verify", out});
    // One bad asset fails the whole run, yet the good ones still get their ok lines.
    EXPECT_NE(verify.code, 0);
    EXPECT_NE(verify.output.find("ok      Cube"), std::string::npos) << verify.output;
    EXPECT_NE(verify.output.find("ok      Solid"), std::string::npos) << verify.output;
    EXPECT_NE(verify.output.find("FAILED  Broken: bundle \"lamp\": cannot load asset \"Broken\": "
                                 "assets/Broken.glb: node 0 is reached twice"),
              std::string::npos)
        << verify.output;

    BundleOptions options;
    options.world = &world;
    auto bundle = Bundle::LoadFromFile(out, options);
    ASSERT_TRUE(bundle) << bundle.error();
    // Cube.gltf keeps its vertices in buffers/cube.bin, so this load also needs the reference
    // resolved.
    auto cube = (*bundle)->LoadAsset<ModelAsset>("Cube");
    ASSERT_TRUE(cube) << cube.error();
    EXPECT_EQ((*cube)->Template()->Root()->Name(), "Cube");
}

}  // namespace
}  // namespace engine::test
