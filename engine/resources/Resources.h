#pragma once
// Built-in resources: read-only data files shipped with the program, looked up by name.
//
//   engine::Resources::SetRoot(argsResourcesDir);     // from --resources DIR, at start-up
//   auto config = engine::Resources::LoadText("MultilanguageConfig");
//   if (!config) { engine::Log::Error("{0}", config.error()); return; }
//   use(config->name, config->text);                  // "MultilanguageConfig", the file's text
//
// A name is a path relative to the resources folder without the file's extension
// ("Languages/English" finds "<root>/Languages/English.xml"); a name that already carries
// the extension finds the file too. Names with "..", "." or empty parts, absolute names
// and backslashes are refused, so nothing outside the folder is ever read.
//
// The folder is the one given to SetRoot; else "resources" next to the executable; else
// "../share/vireo/resources" from the executable's folder (an installed program); else, for
// programs run from the build tree, the source tree's "resources" folder, with the build
// tree's "resources" folder (what the build adds: the font) searched after it.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Status.h"

namespace engine {

// The text of one resource: its name is the last part of the name it was looked up by
// ("English" for "Languages/English").
struct ResourceText {
    std::string name;
    std::string text;
};

class Resources {
public:
    // Makes `folder` the resources folder for the rest of the run.
    static void SetRoot(std::filesystem::path folder);
    // Forgets SetRoot, so the folder is found again as described above.
    static void ResetRoot();
    // The folder resources are read from (it may not exist).
    static std::filesystem::path Root();

    // The file of a resource; an error when the name is refused or there is no such file.
    // When several files share the name with different extensions, the first in name order
    // is taken.
    static Result<std::filesystem::path> Find(std::string_view name);
    // The whole text of a resource; an error when it cannot be found or read.
    static Result<ResourceText> LoadText(std::string_view name);

    // The last part of a resource name: "English" for "Languages/English".
    static std::string AssetName(std::string_view name);
};

}  // namespace engine
