#pragma once
// Decodes PNG and JPEG pictures into textures (RGBA8), refusing any other format and any
// picture wider or taller than a limit before its pixels are allocated.
//
//   auto tex = engine::DecodeTexture("cover", pngBytes, 4096);
//   if (!tex) Log::Error("{0}", tex.error());
//   std::shared_ptr<engine::Texture> cover = std::move(tex).value();
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/content/Texture.h"
#include "engine/core/Status.h"

namespace engine {

Result<std::shared_ptr<Texture>> DecodeTexture(std::string name,
                                               std::span<const std::uint8_t> bytes, int maxSize);

}  // namespace engine
