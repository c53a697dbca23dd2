#pragma once
// A described field's value, independent of its C++ type: what scene files are read into and
// written from, and what Instantiate copies (remapping the object references it holds).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Color.h"
#include "engine/core/Object.h"

namespace engine {

// A reference to a scene object or component, by handle (generation 0: none).
struct ObjectRefValue {
    ObjectHandle handle;
    bool operator==(const ObjectRefValue&) const = default;
};

struct Value;
using ValueList = std::vector<Value>;

struct Value {
    using Data =
        std::variant<std::monostate, bool, int, float, std::string, Color, glm::vec2, glm::vec3,
                     glm::quat, ObjectRefValue, std::shared_ptr<Asset>, ValueList>;
    Data data;

    Value() = default;
    Value(const char* text) : data(std::string(text)) {}
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Value>>>
    Value(T&& v) : data(std::forward<T>(v)) {}

    bool Empty() const { return std::holds_alternative<std::monostate>(data); }
    template <class T>
    const T* As() const {
        return std::get_if<T>(&data);
    }
};

}  // namespace engine
