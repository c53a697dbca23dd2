#pragma once
// The headers nearly every file of the project includes, compiled once per build tree and
// reused by every target (see cmake/BuildSpeed.cmake). Only stable third-party and standard
// headers belong here: a change to this file rebuilds everything.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/core.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
