// Scene and template files from arbitrary bytes: the reader must reject or build, never
// crash, and leave nothing behind when it rejects.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Template.h"

namespace {

// Gives parsed text one component with many kinds of described member: numbers, a string, a
// colour, a rotation, references to an object and to its own type, a nested list, an event, and
// methods with and without an argument.
class Probe : public engine::Component {
public:
    int count = 0;
    float weight = 0;
    std::string label;
    engine::Color tint;
    glm::quat turn{1, 0, 0, 0};
    engine::Ref<engine::GameObject> target;
    engine::Ref<Probe> peer;
    std::vector<std::vector<int>> grid;
    engine::BoundEvent onHit;
    void Hit() {}
    void Set(int v) { count = v; }
    static void Describe(engine::TypeBuilder<Probe>& t) {
        t.Field("count", &Probe::count)
            .Field("weight", &Probe::weight)
            .Field("label", &Probe::label)
            .Field("tint", &Probe::tint)
            .Field("turn", &Probe::turn)
            .Field("target", &Probe::target)
            .Field("peer", &Probe::peer)
            .Field("grid", &Probe::grid)
            .Field("onHit", &Probe::onHit)
            .Method("Hit", &Probe::Hit)
            .Method("Set", &Probe::Set);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The comma expression makes registration the initialiser of a function-local static, so it
    // runs once although the fuzzer calls this function for many inputs in one process.
    static const bool registered = (engine::RegisterComponent<Probe>("Probe"), true);
    (void)registered;
    engine::World world;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto roots = engine::LoadScene(world, text, "fuzz.json", nullptr);
    if (!roots && !world.Holder().Children().empty()) __builtin_trap();
    if (roots && !roots->empty()) {
        // Only the first root makes the round trip, and its text is loaded into the same world,
        // beside the objects already there.
        const std::string saved = engine::SaveTree(*roots->front());
        if (!engine::LoadScene(world, saved, "saved.json", nullptr)) __builtin_trap();
        engine::Instantiate(*roots->front());
    }
    // Reached after a rejected load too, so a world without loaded objects is also stepped.
    world.RunFrames(2, 1 / 60.0);
    return 0;
}
