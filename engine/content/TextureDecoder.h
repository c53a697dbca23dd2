#pragma once
// Decodes PNG and JPEG pictures into textures (RGBA8), refusing any other format and any
// picture wider or taller than a limit before its pixels are allocated.
//
//   std::string error;
//   auto tex = engine::DecodeTexture("cover", pngBytes, 4096, &error);
//   if (!tex) Log::Error("{0}", error);
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/content/Texture.h"

namespace engine {

std::shared_ptr<Texture> DecodeTexture(std::string name, std::span<const std::uint8_t> bytes,
                                       int maxSize, std::string* error);

}  // namespace engine
