#pragma once
// One language's table of user-interface texts, read from its XML text asset.
//
//   auto table = vireo::ReadLanguageTable(asset.text, asset.name);
//   if (!table) engine::Log::Error("{0}", table.error());
//   else if (auto it = table->find("button_store_start"); it != table->end()) show(it->second);
//
// The document's root element is named after the text asset; each of its child elements is
// one entry: the element's name is the key, all text inside it (markup removed) the value:
//
//   <English>
//     <button_store_start>Start</button_store_start>
//     <message_printtracker>Print the <b>target</b> first.</message_printtracker>
//   </English>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Status.h"

namespace vireo {

// Key (exact, case-sensitive) to text.
using LanguageTable = std::map<std::string, std::string, std::less<>>;

// The entries of a table. A root element named otherwise than `assetName` gives an empty
// table (with a warning in the log). Malformed XML or a key that appears twice are errors: no
// partial table is ever returned.
engine::Result<LanguageTable> ReadLanguageTable(std::string_view xml, std::string_view assetName);

}  // namespace vireo
