/*
 * Binds each runnable menu code to its command and to the rules DispatchCommand applies around it.
 * A lookup yields an entry; its refusal test is run on the current AppState, and only if that
 * passes is the state saved, where asked, and the command called. The closing, mouse and return
 * fields go back to the menu step whether the command ran or was refused.
 */
#include "shell/DispatchTable.h"

#include "calc/SimpsonCommand.h"
#include "calc/SolveCommand.h"
#include "calc/ValueCommands.h"
#include "editors/ApplicationFile.h"
#include "editors/CoefficientEditor.h"
#include "editors/CoefficientFile.h"
#include "editors/EnterFunction.h"
#include "editors/FunctionFile.h"
#include "editors/PointEditor.h"
#include "editors/ResetApplication.h"
#include "fit/FitCommand.h"
#include "graph/GraphViewer.h"
#include "ode/FirstOrderCommand.h"
#include "ode/NthOrderCommand.h"
#include "ode/SecondOrderCommand.h"
#include "output/BitmapExport.h"
#include "output/PrintCommand.h"
#include "shell/ShellCommands.h"
#include "smooth/SmoothCommand.h"
#include "ui/DriveSetting.h"
#include "ui/HelpViewer.h"

namespace korvelan {

// Only the value 1 counts as missing, here and in the tests below. These tests just read the
// state, so they can be called at any time.
bool FunctionIsMissing(const AppState& state) {
  return state.FunctionMissing == 1;
}
bool CoefficientsAreMissing(const AppState& state) {
  return state.CoefficientsMissing == 1;
}
bool PointsAreMissing(const AppState& state) {
  return state.PointsMissing == 1;
}
// Refuses only when there is neither a function nor points. With a function but no points the
// result is false, so 107 and 108 still run on the part that exists.
bool FunctionAndPointsAreMissing(const AppState& state) {
  return state.FunctionMissing == 1 && state.PointsMissing == 1;
}
// The fit needs both inputs, so one missing is enough to refuse, unlike the test above, which
// takes both.
bool CoefficientsOrPointsAreMissing(const AppState& state) {
  return state.CoefficientsMissing == 1 || state.PointsMissing == 1;
}

namespace {

// The save comes after the refusal test and before the command, so a refused 205 or 601 saves
// nothing.
constexpr bool kSave = true;  // SaveState before the command
constexpr bool kNoSave = false;
constexpr bool kMouse = true;  // mouse set-up after the command
// For 503 and 504 the menu step then skips the mouse set-up, which would move the pointer back to
// (5, 5) after each switch of a setting.
constexpr bool kKeepMouse = false;

// 204 and 206 are not here: they always open their submenu.
constexpr DispatchEntry kDispatchTable[] = {
    // code, command, refused when, save first, close menu, mouse, returns
    {101, PointEditor, nullptr, kNoSave, 0, kMouse, 101},
    {102, LoadCoefficientFile, FunctionIsMissing, kNoSave, 0, kMouse, 102},
    {103, SaveCoefficientFile, CoefficientsAreMissing, kNoSave, 0, kMouse, 103},
    {104, LoadFunctionFile, nullptr, kNoSave, 0, kMouse, 104},
    {105, SaveFunctionFile, FunctionIsMissing, kNoSave, 0, kMouse, 105},
    {106, LoadApplicationFile, nullptr, kNoSave, 0, kMouse, 106},
    {107, SaveApplicationFile, FunctionAndPointsAreMissing, kNoSave, 0, kMouse, 107},
    {108, ResetApplication, FunctionAndPointsAreMissing, kNoSave, 0, kMouse, 108},
    {109, QuitCommand, nullptr, kNoSave, 0, kMouse, 109},
    {201, EnterFunctionCommand, nullptr, kNoSave, 0, kMouse, 201},
    {202, CoefficientEditor, FunctionIsMissing, kNoSave, 0, kMouse, 202},
    {203, PointEditor, nullptr, kNoSave, 0, kMouse, 203},
    {205, ShowGraph, PointsAreMissing, kSave, 0, kMouse, 205},
    {207, SmoothCommand, PointsAreMissing, kNoSave, 0, kMouse, 207},
    {301, SolveFirstOrderCommand, nullptr, kNoSave, 0, kMouse, 301},
    {302, SolveSecondOrderCommand, nullptr, kNoSave, 0, kMouse, 302},
    {303, SolveNthOrderCommand, nullptr, kNoSave, 0, kMouse, 303},
    {401, ValueCommand, CoefficientsAreMissing, kNoSave, 0, kMouse, 401},
    {402, SolveCommand, CoefficientsAreMissing, kNoSave, 0, kMouse, 402},
    {403, DerivativeCommand, CoefficientsAreMissing, kNoSave, 0, kMouse, 403},
    {404, SimpsonCommand, CoefficientsAreMissing, kNoSave, 0, kMouse, 404},
    {501, HelpViewer, nullptr, kNoSave, 0, kMouse, 501},
    {502, DriveSetting, nullptr, kNoSave, 0, kMouse, 502},
    {503, ToggleBeepCommand, nullptr, kNoSave, 0, kKeepMouse, 503},
    {504, ToggleExponentCommand, nullptr, kNoSave, 0, kKeepMouse, 504},
    // The graphic outputs and the fit close their submenu even when refused.
    {601, PrintCommand, PointsAreMissing, kSave, 6, kMouse, 0},
    {602, BitmapVerticalCommand, PointsAreMissing, kSave, 6, kMouse, 206},
    {603, BitmapHorizontalCommand, PointsAreMissing, kSave, 6, kMouse, 206},
    {701, [] { FitCommand(0); }, CoefficientsOrPointsAreMissing, kNoSave, 7, kMouse, 204},
    {702, [] { FitCommand(1); }, CoefficientsOrPointsAreMissing, kNoSave, 7, kMouse, 204},
};

}  // namespace

// A view of the constant table itself, not a copy, so it stays valid for the whole run of the
// program.
std::span<const DispatchEntry> DispatchTable() {
  return kDispatchTable;
}

// Scans in table order and gives the first match, so codes must stay unique: a second entry with
// the same code would never be reached. The pointer refers to static storage and needs no release.
const DispatchEntry* FindDispatchEntry(int code) {
  for (const DispatchEntry& entry : kDispatchTable)
    if (entry.code == code) return &entry;
  // Code 204, for example, ends here; DispatchCommand then runs nothing and hands 204 back as the
  // place to go on from.
  return nullptr;
}

}  // namespace korvelan
