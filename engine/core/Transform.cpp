/*
 * Keeps only values relative to the parent and computes world values on demand by walking up the
 * parents. Nothing is cached, so a change to an ancestor shows at the next read. World setters
 * convert their argument into the parent's space before storing it. Hierarchy changes take the
 * object out of its sibling list through the world's Unlink and hand it back through Link, which
 * moves ownership along.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

glm::quat EulerDegreesToQuat(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    // Z first, then X, then Y (yaw applied last).
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Extracts the angles in the order EulerDegreesToQuat combines them, then shifts negative ones up
// by a turn, so -90 comes back as 270. Different angles can describe one rotation, so the result
// need not equal the angles once set.
glm::vec3 QuatToEulerDegrees(const glm::quat& q) {
    float x = 0, y = 0, z = 0;
    glm::extractEulerAngleYXZ(glm::mat4_cast(q), y, x, z);
    glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        if (d[i] < 0.f) d[i] += 360.f;
    }
    return d;
}

glm::vec3 Transform::LocalEulerAngles() const {
    return QuatToEulerDegrees(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    localRotation_ = EulerDegreesToQuat(degrees);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    // Read from right to left: a point is scaled, then rotated, then moved. With scale 2, no
    // rotation and position (1,0,0), the local point (1,0,0) becomes (3,0,0).
    glm::mat4 local = glm::translate(glm::mat4(1.f), localPosition_) *
                      glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.f), localScale_);
    const Transform* p = Parent();
    return p ? p->LocalToWorldMatrix() * local : local;
}

// The inverse exists only while no scale on the way up to the root is zero.
glm::mat4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.f));
}

glm::vec3 Transform::Position() const {
    const Transform* p = Parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& world) {
    const Transform* p = Parent();
    localPosition_ = p ? p->InverseTransformPoint(world) : world;
}

glm::quat Transform::Rotation() const {
    const Transform* p = Parent();
    return p ? p->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const glm::quat& world) {
    const Transform* p = Parent();
    // Undoes the parent's world rotation first, so that Rotation() multiplies back to the
    // requested one. Normalizing keeps rounding errors from building up.
    localRotation_ = glm::normalize(p ? glm::inverse(p->Rotation()) * world : world);
}

glm::vec3 Transform::EulerAngles() const {
    return QuatToEulerDegrees(Rotation());
}
void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(EulerDegreesToQuat(degrees));
}

glm::vec3 Transform::LossyScale() const {
    const Transform* p = Parent();
    return p ? p->LossyScale() * localScale_ : localScale_;
}

void Transform::Translate(const glm::vec3& delta) {
    SetPosition(Position() + delta);
}

void Transform::Rotate(const glm::vec3& eulerDegrees) {
    // Multiplying on the right turns about the object's own axes; on the left it would turn about
    // the parent's.
    localRotation_ = glm::normalize(localRotation_ * EulerDegreesToQuat(eulerDegrees));
}

Transform* Transform::Parent() const {
    GameObject* p = GetGameObject().parent_;
    return p ? p->transform_ : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject& self = GetGameObject();
    // IsChildOf is true for the object itself, so this also refuses making it its own parent.
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    if (parent == Parent()) return;                 // already there: keep its sibling index
    // World values must be read before Unlink clears the parent they are computed from.
    const glm::vec3 position = Position();
    const glm::quat rotation = Rotation();
    const glm::vec3 scale = LossyScale();
    World& world = self.GetWorld();
    std::unique_ptr<GameObject> owned = world.Unlink(self);
    world.Link(std::move(owned), parent ? &parent->GetGameObject() : nullptr, -1);
    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        // The local scale is the old world scale divided by the new parent's: 2 under a parent of
        // 4 gives 0.5. On an axis where the parent's scale is 0 the old world scale is stored as
        // it is.
        const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.f);
        for (int i = 0; i < 3; ++i)
            localScale_[i] = parentScale[i] != 0.f ? scale[i] / parentScale[i] : scale[i];
    }
    // Comes last because it may run component callbacks, which should see the new place and
    // values.
    world.RefreshActivation(self);
}

int Transform::ChildCount() const {
    return static_cast<int>(GetGameObject().children_.size());
}

Transform* Transform::GetChild(int index) const {
    const auto& children = GetGameObject().children_;
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return children[static_cast<std::size_t>(index)]->transform_;
}

// Splits at the first slash and hands the rest to each child of that name in turn, so for "A/B" a
// first A without a B does not end the search. Inactive children are found too.
Transform* Transform::Find(const std::string& path) const {
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (const auto& child : GetGameObject().children_) {
        if (child->Name() != first) continue;
        if (slash == std::string::npos) return child->transform_;
        if (Transform* t = child->transform_->Find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->Parent()) {
        if (t == ancestor) return true;
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    GameObject& self = GetGameObject();
    const auto& siblings = self.GetWorld().SiblingsOf(self);
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == &self) return static_cast<int>(i);
    }
    return -1;
}

// The index counts the siblings without this object, as it is unlinked first: in A, B, C, moving A
// to 1 gives B, A, C. Link turns an index past the end into an append.
void Transform::SetSiblingIndex(int index) {
    GameObject& self = GetGameObject();
    World& world = self.GetWorld();
    GameObject* parent = self.parent_;
    std::unique_ptr<GameObject> owned = world.Unlink(self);
    world.Link(std::move(owned), parent, index < 0 ? 0 : index);
}

void Transform::SetAsLastSibling() {
    // The count still includes this object, so it is one too high after unlinking and lands at the
    // end.
    SetSiblingIndex(
        static_cast<int>(GetGameObject().GetWorld().SiblingsOf(GetGameObject()).size()));
}

void Transform::DetachChildren() {
    while (ChildCount() > 0) GetChild(0)->SetParent(nullptr, true);
}

}  // namespace engine
