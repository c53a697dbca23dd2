// vireo-bundle: packs a folder into a content bundle, lists a bundle's assets, and checks
// that every asset in a bundle loads.
#include <CLI/CLI.hpp>

#include <iostream>

#include "engine/animation/Register.h"
#include "engine/core/Log.h"
#include "engine/gltf/Register.h"
#include "tools/common/SameFile.h"
#include "tools/vireo-bundle/Inspect.h"
#include "tools/vireo-bundle/Pack.h"

// Parses the command line, registers the glTF and animation libraries and runs one of three
// subcommands. CLI11 fills the strings bound to the options and marks the chosen subcommand, which
// is then tested as a bool. Packing first settles the bundle's name and refuses to write onto its
// own input folder. Exit code 2 means an unknown command, 1 a failed one and 0 success, while
// parse errors return CLI11's own code.
int main(int argc, char** argv) {
    CLI::App app{"vireo-bundle: make and check Vireo content bundles"};
    // Exactly one subcommand is required, which is why the last return can take verify for
    // granted.
    app.require_subcommand(1);

    std::string folder, output, name;
    CLI::App* pack = app.add_subcommand("pack", "Pack a folder's files into a content bundle");
    pack->footer(
        "Every file below DIR becomes an asset; links and names starting with '.' are skipped.\n"
        "Type by extension (any case): .png .jpg .jpeg texture, .json template, .mp4 .webm .mov "
        "video, .wav .ogg .mp3 audio,\n"
        ".gltf .glb model, .txt text, anything else bytes.\n"
        "Name: the path below DIR without its extension, folders joined with '/'\n"
        "('cover.png' is \"cover\", 'ui/star.png' is \"ui/star\"). Two files with one name are an "
        "error.");
    pack->add_option("DIR", folder, "Folder to pack")->required();
    pack->add_option("-o,--output", output, "Bundle file to write")->required();
    pack->add_option("--name", name, "Name of the bundle (default: the folder's name)");

    std::string listFile;
    CLI::App* list =
        app.add_subcommand("list", "List a bundle's assets with their types and sizes");
    list->add_option("FILE", listFile, "Bundle file")->required();

    std::string verifyFile;
    CLI::App* verify = app.add_subcommand("verify",
                                          "Check that every asset of a bundle loads (textures "
                                          "and models decode, templates are JSON object "
                                          "trees)");
    verify->add_option("FILE", verifyFile, "Bundle file")->required();

    // Looks at the first word before CLI11 does, to give an unknown command its own message and
    // code. Words starting with "-" are left to CLI11, so --help still works.
    const std::string first = argc > 1 ? argv[1] : "";
    if (!first.empty() && first[0] != '-' && first != "pack" && first != "list" &&
        first != "verify") {
        std::cerr << "vireo-bundle: unknown command \"" << first
                  << "\" (pack, list or verify; see --help)\n";
        return 2;
    }
    // The macro returns from main on a parse error and also for --help, so the lines below run
    // with valid arguments.
    CLI11_PARSE(app, argc, argv);
    engine::Log::SetTerminalEnabled(false);  // failures are reported below, once
    // Registration has to come before VerifyBundle, which asks for a decoder by asset type.
    engine::RegisterGltfAssets();
    engine::RegisterAnimationComponents();

    if (*pack) {
        if (name.empty())
            name = std::filesystem::absolute(folder).lexically_normal().filename().string();
        // A path ending in a separator has an empty filename. "." in /work/lamp normalises to
        // "/work/lamp/", so the parent path "/work/lamp" supplies "lamp". For the root folder the
        // name stays empty and PackFolder refuses it.
        if (name.empty())
            name = std::filesystem::absolute(folder)
                       .lexically_normal()
                       .parent_path()
                       .filename()
                       .string();
        if (vireo::tools::SameFile(folder, output)) {
            std::cerr << "vireo-bundle: " << output << ": is the folder being packed; write "
                      << "the bundle elsewhere\n";
            return 1;
        }
        if (engine::Status packed = vireo::bundletool::PackFolder(folder, output, name, std::cout);
            !packed) {
            std::cerr << "vireo-bundle: " << packed.error() << "\n";
            return 1;
        }
        return 0;
    }
    if (*list) return vireo::bundletool::ListBundle(listFile, std::cout, std::cerr);
    return vireo::bundletool::VerifyBundle(verifyFile, std::cout, std::cerr);
}
