#pragma once
// Messages by method name: calls the named bindable method on every component of an object
// that has it (components without it ignore the message).
//
//   engine::SendMessage(*dish, "ShowPanel");
//   engine::SendMessageUpwards(*button, "SetVersion", engine::Value(2));
#include <string>

#include "engine/core/Value.h"

namespace engine {

class GameObject;

// Returns the number of components that received the message.
int SendMessage(GameObject& target, const std::string& method, const Value& argument = {});
// The object itself, then its parent, grandparent, ...
int SendMessageUpwards(GameObject& target, const std::string& method, const Value& argument = {});

}  // namespace engine
