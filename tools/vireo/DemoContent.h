#pragma once
// The demo catalogue on the demo content server: the packed catalogue (catalogue.json in the
// served folder, its resource addresses relative to that folder) becomes a manifest whose
// addresses point at the running server, served from memory as "manifest.bin".
//
//   vireo::DemoServer server;
//   std::string manifestUrl, error;
//   const auto folder = vireo::DefaultDemoContentFolder();
//   if (!server.Start(folder, &error) ||
//       !vireo::PrepareDemoContent(folder, server, &manifestUrl, &error)) fail(error);
//   // manifestUrl: "http://127.0.0.1:PORT/manifest.bin"
#include <filesystem>
#include <string>

namespace vireo {

class DemoServer;

inline constexpr const char* kDemoCatalogueFile = "catalogue.json";
inline constexpr const char* kDemoManifestName = "manifest.bin";

// Reads `servedFolder`/catalogue.json, resolves its relative addresses against the server's
// base address, and adds the manifest to the server (which must run, so that its port is
// known). False with the reason, and nothing added, on failure.
bool PrepareDemoContent(const std::filesystem::path& servedFolder, DemoServer& server,
                        std::string* manifestUrl, std::string* error);

// Where the demo's served folder is: "../share/vireo/demo" from the executable's folder for
// an installed program, else the folder packed by the build that made this program.
std::filesystem::path DefaultDemoContentFolder();

}  // namespace vireo
