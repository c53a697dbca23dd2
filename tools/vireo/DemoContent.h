#pragma once
// The demo catalogue on the demo content server: the packed catalogue (catalogue.json in the
// served folder, its resource addresses relative to that folder) becomes a manifest whose
// addresses point at the running server, served from memory as "manifest.bin".
//
//   vireo::DemoServer server;
//   const auto folder = vireo::DefaultDemoContentFolder();
//   if (engine::Status started = server.Start(folder); !started) fail(started.error());
//   auto manifestUrl = vireo::PrepareDemoContent(folder, server);
//   if (!manifestUrl) fail(manifestUrl.error());
//   // *manifestUrl: "http://127.0.0.1:PORT/manifest.bin"
#include <filesystem>
#include <string>

#include "engine/core/Status.h"

namespace vireo {

class DemoServer;

inline constexpr const char* kDemoCatalogueFile = "catalogue.json";
inline constexpr const char* kDemoManifestName = "manifest.bin";

// Reads `servedFolder`/catalogue.json, resolves its relative addresses against the server's
// base address, and adds the manifest to the server (which must run, so that its port is
// known). Returns the manifest's address; on failure the reason, and nothing is added.
engine::Result<std::string> PrepareDemoContent(const std::filesystem::path& servedFolder,
                                               DemoServer& server);

// Where the demo's served folder is: "../share/vireo/demo" from the executable's folder for
// an installed program, else the folder packed by the build that made this program.
std::filesystem::path DefaultDemoContentFolder();

}  // namespace vireo
