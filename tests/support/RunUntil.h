#pragma once
// Runs a world's frames in real time until a condition holds, for tests against real
// sockets and threads: 1/60 s frames with a short sleep between, up to a time limit.
//
//   ASSERT_TRUE(vireo::test::RunUntil(world, [&] { return download->IsDone(); }));
//   vireo::test::RunUntil(world, done, 5.0, [&] { cover.ProcessState(); });   // per frame
#include <chrono>
#include <thread>

#include "engine/core/World.h"

namespace vireo::test {

template <class Done, class EveryFrame = void (*)()>
bool RunUntil(
    engine::World& world, Done done, double seconds = 5.0, EveryFrame everyFrame = [] {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        world.RunFrame(1 / 60.0);
        everyFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace vireo::test
