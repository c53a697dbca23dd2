// vireo-manifest: builds the binary manifest from a catalogue in JSON and prints a manifest
// back as JSON.
//
//   vireo-manifest build catalogue.json -o manifest.bin [--store-build] [--base-url URL]
//                        [--keep-relative-urls]
//   vireo-manifest dump manifest.bin > catalogue.json
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "src/catalogue/AppManifestInfo.h"
#include "tools/common/SameFile.h"
#include "tools/vireo-manifest/CatalogueJson.h"

namespace {

using Manifest = vireo::AppManifestInfo::ApplicationManifest;

// Returns the exit code as well as printing the message, so callers can report and leave with a
// single return Fail(...).
int Fail(const std::string& message) {
    std::cerr << "vireo-manifest: " << message << "\n";
    return 1;
}

int Build(const std::filesystem::path& input, const std::filesystem::path& output, bool storeBuild,
          const std::string& baseUrl, bool keepRelativeUrls) {
    // Checked before anything is opened, because writing the manifest would otherwise overwrite
    // the catalogue it is built from.
    if (vireo::tools::SameFile(input, output))
        return Fail(output.string() + ": is the catalogue itself; write the manifest elsewhere");
    std::ifstream in(input, std::ios::binary);
    if (!in) return Fail(input.string() + ": cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // Reaching the end of the file does not set the bad bit, so this catches a real read error and
    // not normal completion.
    if (in.bad()) return Fail(input.string() + ": cannot be read");
    vireo::tools::JsonBuildOptions options;
    // "file" entries are resolved from the catalogue's own folder, not the working directory: for
    // data/catalogue.json the folder is "data". A bare file name gives an empty path.
    options.jsonFolder = input.parent_path();
    options.baseUrl = baseUrl;
    options.keepRelativeUrls = keepRelativeUrls;
    const auto categories = vireo::tools::CatalogueFromJson(text, options);
    if (!categories) return Fail(input.string() + ": " + categories.error());
    if (engine::Status written = Manifest(output).WriteToBinary(*categories, storeBuild); !written)
        return Fail(written.error());
    return 0;
}

int Dump(const std::filesystem::path& file) {
    auto read = Manifest(file).ReadFromBinary();
    // Here error is a plain field of the read result, unlike the error() method of the Results
    // used elsewhere in this tool.
    if (!read) return Fail(read.error);
    // Every item of a manifest is one the application lists, so a store build of the dump
    // keeps them all: the dump builds the same manifest with or without --store-build.
    for (const auto& category : read.categories)
        for (const auto& item : category->items) item->allowInStoreBuild = true;
    // The whole text is built before anything is printed, so a string that JSON cannot carry
    // yields an error and no partial output.
    const auto json = vireo::tools::CatalogueToJson(read.categories);
    if (!json) return Fail(file.string() + ": " + json.error());
    const std::string& text = *json;
    // stdout is buffered, so a full disk may only show up at the flush. Both the count and the
    // flush must succeed before the dump is reported as done.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return Fail("cannot write to standard output");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Builds Vireo manifest files from catalogues in JSON, and prints them back."};
    // Exactly one of build and dump has to be given; CLI11 rejects the command line otherwise.
    app.require_subcommand(1);

    std::string input, output, baseUrl;
    bool storeBuild = false, keepRelativeUrls = false;
    CLI::App* build = app.add_subcommand("build", "Write the manifest of a catalogue in JSON");
    build->add_option("catalogue", input, "The catalogue, as JSON")->required();
    build->add_option("-o,--output", output, "The manifest file to write")->required();
    build->add_flag("--store-build", storeBuild, "Keep only items with allowInStoreBuild");
    build->add_option("--base-url", baseUrl,
                      "Address of the folder that serves the resources: relative \"Url\"s "
                      "start here, and resources given by \"file\" are found here");

    build->add_flag("--keep-relative-urls", keepRelativeUrls,
                    "Leave relative \"Url\"s as they are, for a catalogue whose server is known "
                    "only when it is served (the demo's)");

    std::string manifest;
    CLI::App* dump = app.add_subcommand("dump", "Print a manifest as JSON");
    dump->add_option("manifest", manifest, "The manifest file")->required();

    // The macro returns from main itself on a bad command line and also for --help, so the code
    // below runs only with parsed values.
    CLI11_PARSE(app, argc, argv);
    try {
        if (build->parsed()) return Build(input, output, storeBuild, baseUrl, keepRelativeUrls);
        if (dump->parsed()) return Dump(manifest);
    } catch (const std::exception& e) {  // out of memory and the like: still a clean exit
        return Fail(e.what());
    }
    // Not reached in practice, since require_subcommand(1) makes one of the two subcommands parsed
    // by now.
    return 1;
}
