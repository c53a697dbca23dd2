#pragma once
// Scripts of user actions and checks, one a line ("#" starts a comment; names and texts
// with spaces go in double quotes, with \" and \\ inside):
//
//   tap NAME                      an object by name or path "Parent/Child", at its centre
//   tap X Y                       a point, screen pixels from the bottom-left corner
//   drag X1 Y1 X2 Y2 SECONDS      one finger from the first point to the second
//   drag NAME DX DY SECONDS       one finger from an object's centre, DX DY pixels further
//   pinch X Y FACTOR SECONDS      two fingers around the point, their distance times FACTOR
//   pinch NAME FACTOR SECONDS     the same around an object's centre
//   type TEXT | type NAME TEXT    into the focused text input, or the named one
//   clear NAME                    empties the named text input (as the user deleting it)
//   location LAT LON | location off   the device's position moves, or the user disables it
//   key back                      the device's back key
//   camera SHOT                   the synthetic camera plays the named shot
//   wait SECONDS                  real time on the run's clock
//   frames N                      let N frames pass
//   until visible NAME [TIMEOUT]  wait until it is visible (at most TIMEOUT seconds, 10)
//   until hidden NAME [TIMEOUT]   wait until it is not visible
//   expect visible NAME | expect hidden NAME
//   expect text TEXT              some visible text contains it
//   expect log TEXT               some log line of the run contains it
//   dump [LABEL]                  print the screen (and, where the run keeps pictures of
//                                 its dumps, save one as NN-LABEL.png; see ScriptPlayer)
//   shot FILE.png                 save a picture of the screen (a path from the current
//                                 folder, or absolute)
//   quit                          end the run here, passed
//
//   engine::Result<engine::Script> script = engine::LoadScriptFile("demo.script");
//   if (!script) std::cerr << script.error();
#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Status.h"

namespace engine {

enum class ScriptAction {
    TapName,
    TapPoint,
    Drag,
    Pinch,
    Type,
    Clear,
    Location,
    Camera,
    KeyBack,
    Wait,
    Frames,
    UntilVisible,
    UntilHidden,
    ExpectVisible,
    ExpectHidden,
    ExpectText,
    ExpectLog,
    Dump,
    Shot,
    Quit
};

struct ScriptCommand {
    ScriptAction action = ScriptAction::Dump;
    int line = 0;         // 1-based line in the file
    std::string source;   // the line as written, trimmed, without its comment
    std::string name;     // object name or path (tap, type, until, expect visible/hidden);
                          // dump: the label; camera: the shot
    std::string text;     // type, expect text, expect log; shot: the file
    glm::vec2 from{0.f};  // tap point, drag start, pinch centre; location: latitude, longitude
    bool off = false;     // location off
    glm::vec2 to{0.f};    // drag end (from a named object: the move)
    float seconds = 0.f;  // drag, pinch, wait; until: the timeout
    float factor = 1.f;   // pinch
    int frames = 0;       // frames
};

struct Script {
    std::string fileName;
    std::vector<ScriptCommand> commands;
};

inline constexpr float kDefaultUntilTimeout = 10.f;

// Reads a whole script. On errors, the error reports every bad line, one a line, as
// "FILE:LINE: message".
Result<Script> ParseScript(std::string_view text, const std::string& fileName);
Result<Script> LoadScriptFile(const std::string& path);

}  // namespace engine
