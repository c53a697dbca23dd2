#pragma once
// A small physics scene for the tests: a world with helpers to make colliders and bodies.
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace engine::test {

constexpr double kFrame = 1.0 / 60.0;

struct PhysicsScene {
    World world;

    GameObject* Object(const std::string& name, glm::vec3 position) {
        GameObject* o = world.CreateObject(name);
        o->GetTransform().SetPosition(position);
        return o;
    }
    BoxCollider* Box(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1)) {
        auto* box = Object(name, position)->AddComponent<BoxCollider>();
        box->size = size;
        return box;
    }
    // A ball of radius 0.5 on a rigidbody.
    Rigidbody* Ball(const std::string& name, glm::vec3 position) {
        GameObject* o = Object(name, position);
        o->AddComponent<SphereCollider>();
        return o->AddComponent<Rigidbody>();
    }
    void Frames(int n) { world.RunFrames(n, kFrame); }
};

}  // namespace engine::test
