// Replay scripts: a small text of pointer and key actions, one a line, that reproduces what a
// player did in a headless run.
//
//   click X Y            press and release at window pixels X, Y
//   drag X1 Y1 X2 Y2     press at the first point, move to the second, release
//   key Escape           also Backspace, Enter, Left, Right
//   text Привет          types the rest of the line
//   wait 1.5             runs frames for that many seconds of game time
//   shot after-tap.png   saves the current frame as PNG
//
// Blank lines and lines starting with # are skipped.
#pragma once
#include "platform/Geometry.h"
#include "platform/Input.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Platform {

class HeadlessApp;

struct ClickAction {
    Vector2 at;
};
struct DragAction {
    Vector2 from, to;
};
struct KeyAction {
    Key key;
};
struct TextAction {
    std::u16string text;
};
struct WaitAction {
    double seconds;
};
struct ShotAction {
    std::filesystem::path file;
};
using ScriptAction = std::variant<ClickAction, DragAction, KeyAction, TextAction, WaitAction, ShotAction>;

struct ParsedScript {
    std::vector<ScriptAction> actions;
    std::string error;  // "line 3: ..." when a line is not understood; then no actions
};

ParsedScript ParseScript(std::string_view text);

// Runs the actions in order; false when a screenshot could not be saved.
bool RunScript(HeadlessApp& app, const std::vector<ScriptAction>& actions);

}  // namespace Platform
