#pragma once
// Waits in real time until a condition holds, up to a time limit, for tests against real
// sockets, threads and child processes: RunUntil runs a world's 1/60 s frames meanwhile,
// WaitUntil only polls (a short sleep between two looks).
//
//   ASSERT_TRUE(vireo::test::RunUntil(world, [&] { return download->IsDone(); }));
//   vireo::test::RunUntil(world, done, 5.0, [&] { cover.ProcessState(); });   // per frame
//   ASSERT_TRUE(vireo::test::WaitUntil([&] { return server.RequestCount("/a") >= 2; }, 20));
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

template <class Done>
bool WaitUntil(Done done, double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace vireo::test
