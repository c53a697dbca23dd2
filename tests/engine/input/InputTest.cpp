// Touch phases and keys as the frames see them, collected from sources at CollectInput;
// the screen size option.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"

namespace engine {
namespace {

// Input is static and holds a pointer to the queue, so the destructor takes the queue out before
// the member dies. Tests queue events first and then call Frame, which lets the collector hand
// them to Input.
struct InputFixture : ::testing::Test {
    World world;
    InputCollector collector{world};
    QueuedInput queued;
    InputFixture() { Input::AddSource(&queued); }
    ~InputFixture() override { Input::RemoveSource(&queued); }
    void Frame() { world.RunFrame(1 / 60.0); }
};

// What a component sees during Update.
class Observer : public Component {
public:
    // One entry for each Update, copied out of Input so that earlier frames can still be compared
    // after later ones have run.
    std::vector<std::vector<Touch>> seen;
    void Update() override {
        auto t = Input::Touches();
        seen.emplace_back(t.begin(), t.end());
    }
};

TEST_F(InputFixture, FingersGoThroughTheirPhasesFrameByFrame) {
    auto* observer = world.CreateObject("o")->AddComponent<Observer>();
    struct Step {
        std::function<void(QueuedInput&)> feed;
        std::vector<std::tuple<int, TouchPhase, glm::vec2, glm::vec2>>
            expected;  // id, phase, pos, delta
    };
    // The steps build on each other: a finger keeps the state the step before left it in, so their
    // order matters.
    const std::vector<Step> steps = {
        {[](QueuedInput& q) {
             q.Press(0, {10, 20});
         },
         {{0, TouchPhase::Began, {10, 20}, {0, 0}}}},
        {[](QueuedInput&) {}, {{0, TouchPhase::Stationary, {10, 20}, {0, 0}}}},
        {[](QueuedInput& q) {
             // Pressing a finger that is already down moves it: from (10, 20) to (15, 20) gives a
             // delta of (5, 0). Finger 1 is new, so it begins with no delta.
             q.Press(0, {15, 20}), q.Press(1, {100, 100});
         },
         {{0, TouchPhase::Moved, {15, 20}, {5, 0}}, {1, TouchPhase::Began, {100, 100}, {0, 0}}}},
        {[](QueuedInput& q) {
             // A press at the same place counts as Stationary, and the released finger reports its
             // last position once more as Ended.
             q.Press(0, {15, 20}), q.Release(1);
         },
         {{0, TouchPhase::Stationary, {15, 20}, {0, 0}},
          {1, TouchPhase::Ended, {100, 100}, {0, 0}}}},
        {[](QueuedInput& q) { q.Cancel(0); }, {{0, TouchPhase::Canceled, {15, 20}, {0, 0}}}},
        {[](QueuedInput&) {}, {}},
        // Down and up within one frame: began now, ended in the next frame.
        {[](QueuedInput& q) {
             q.Press(7, {1, 1}), q.Release(7);
         },
         {{7, TouchPhase::Began, {1, 1}, {0, 0}}}},
        {[](QueuedInput&) {}, {{7, TouchPhase::Ended, {1, 1}, {0, 0}}}},
        {[](QueuedInput&) {}, {}},
    };
    Frame();  // the observer starts
    // Drops what the warm-up frame recorded, so that after step i there are exactly i + 1 entries.
    observer->seen.clear();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].feed(queued);
        Frame();
        ASSERT_EQ(observer->seen.size(), i + 1);
        const auto& got = observer->seen.back();
        ASSERT_EQ(got.size(), steps[i].expected.size()) << "step " << i;
        for (std::size_t k = 0; k < got.size(); ++k) {
            const auto& [id, phase, pos, delta] = steps[i].expected[k];
            EXPECT_EQ(got[k].fingerId, id) << "step " << i;
            EXPECT_EQ(got[k].phase, phase) << "step " << i;
            EXPECT_EQ(got[k].position, pos) << "step " << i;
            EXPECT_EQ(got[k].deltaPosition, delta) << "step " << i;
        }
    }
    // Finger 7 ended two frames ago, and an ended finger cannot be looked up any more.
    EXPECT_EQ(Input::FindTouch(7), nullptr);
}

TEST_F(InputFixture, KeysAndTypedTextLastOneFrame) {
    queued.KeyDown(Key::Escape);
    queued.Type("ab");
    Frame();
    // Escape was queued and the back key is asked for: the two must be the same key for this to
    // hold.
    EXPECT_TRUE(Input::GetKeyDown(kBackKey));
    EXPECT_TRUE(Input::GetKey(kBackKey));
    EXPECT_EQ(Input::InputString(), "ab");
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(kBackKey));
    // Only the down edge lasts one frame; the key itself stays held until its KeyUp is collected.
    EXPECT_TRUE(Input::GetKey(kBackKey));
    EXPECT_EQ(Input::InputString(), "");
    queued.KeyUp(Key::Escape);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(kBackKey));
    EXPECT_FALSE(Input::GetKey(kBackKey));
    // Pressed and released between two frames: down in one frame, up in the next.
    queued.KeyDown(Key::Return);
    // The release is put off by a frame, as with a quick tap; otherwise Update would never see the
    // key go down.
    queued.KeyUp(Key::Return);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Return));
    EXPECT_FALSE(Input::GetKeyUp(Key::Return));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::Return));
    EXPECT_FALSE(Input::GetKey(Key::Return));
}

TEST_F(InputFixture, OneCollectionPerFrameAndSourcesMayLeaveWhileReporting) {
    InputCollector second(world);  // a second collector must not collect the frame twice
    struct Leaver : InputSource {
        int calls = 0;
        void Collect(InputFeed& feed) override {
            ++calls;
            feed.Press(3, {5, 5});
            // Leaves from inside its own Collect, so Input must cope with its list of sources
            // changing while it goes through them.
            Input::RemoveSource(this);
        }
    } leaver;
    Input::AddSource(&leaver);
    Frame();
    Frame();
    // One call after two frames and two collectors: the source reported once and was not asked
    // again.
    EXPECT_EQ(leaver.calls, 1);
    ASSERT_EQ(Input::TouchCount(), 1);
    // Nobody reports finger 3 in the second frame, yet it stays down: a touch does not end because
    // its source has left.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);  // not collected twice
}

TEST(InputCollector, ANewWorldCollectsItsOwnFramesAndCollectorsMayOutliveTheirWorld) {
    // A world that follows another (often at its address) collects its first frames even
    // though their numbers match the last frames the earlier world collected.
    Input::Reset();
    // There is no fixture here to register and remove sources, so the test resets the static Input
    // itself, before and after.
    struct Counting : InputSource {
        int calls = 0;
        void Collect(InputFeed&) override { ++calls; }
    } source;
    Input::AddSource(&source);
    auto first = std::make_unique<World>();
    auto firstCollector = std::make_unique<InputCollector>(*first);
    first->RunFrames(2, 1 / 60.0);
    first.reset();  // the collector outlives its world
    // Destroyed after its world, so the collector's destructor must not touch the world it was
    // built on.
    firstCollector.reset();
    auto next = std::make_unique<World>();
    InputCollector collector(*next);
    next->RunFrames(2, 1 / 60.0);
    // Two frames from each world. If the second world's frames were taken for ones already
    // collected, the count would stay at 2.
    EXPECT_EQ(source.calls, 4);
    Input::Reset();
}

TEST(Screen, SizesFromTheCommandLine) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    };
    // Each side must be a whole number from 1 to 16384, with one x or X between them and nothing
    // around. The last row has a width too large for a 32-bit int, which must be refused rather
    // than wrap round.
    const std::vector<Case> cases = {
        {"1080x1920", true, 1080, 1920},
        {"720X1280", true, 720, 1280},
        {"1x1", true, 1, 1},
        {"16384x16384", true, 16384, 16384},
        {"16385x10", false, 0, 0},
        {"0x100", false, 0, 0},
        {"100", false, 0, 0},
        {"x100", false, 0, 0},
        {"100x", false, 0, 0},
        {"-5x100", false, 0, 0},
        {"10x10x10", false, 0, 0},
        {" 10x10", false, 0, 0},
        {"99999999999x1", false, 0, 0},
    };
    for (const Case& c : cases) {
        const Result<glm::ivec2> size = Screen::ParseSize(c.text);
        EXPECT_EQ(size.ok(), c.ok) << c.text << ": " << size.error();
        if (c.ok) {
            EXPECT_EQ(size.value_or({}), glm::ivec2(c.w, c.h)) << c.text;
        } else {
            // A refused text must also say why.
            EXPECT_FALSE(size.error().empty()) << c.text;
        }
    }
    EXPECT_FALSE(Screen::SetSize(0, 10));
    EXPECT_TRUE(Screen::SetSize(800, 600));
    EXPECT_EQ(Screen::Size(), glm::vec2(800, 600));
    // With no insets set, the safe area is the whole screen, as x, y, width and height.
    EXPECT_EQ(Screen::SafeArea(), glm::vec4(0, 0, 800, 600));
    // The size is static, so it is put back to the default for the tests that follow.
    Screen::Reset();
    EXPECT_EQ(Screen::Width(), Screen::kDefaultWidth);
}

}  // namespace
}  // namespace engine
