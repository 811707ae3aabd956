// The program's own command codes (beside the framework's standard commands of
// tui/commands.h and tui/objects.h).
#pragma once

#include "dialogs/dialogs.h"  // the note commands 1051..1056 and 1065
#include "tui/commands.h"

namespace pellux {

// The program numbers its help command among its own (F1 on the status line).
constexpr Command cmHelp = 1070;
constexpr Command cmBacktrack = 104;
constexpr Command cmOpenSource = 1001;
constexpr Command cmChangeDirectory = 1002;
constexpr Command cmTileWindows = 1004;
constexpr Command cmCascadeWindows = 1005;
constexpr Command cmReformatSource = 1007;
constexpr Command cmCopyrightNotice = 1008;
constexpr Command cmCapitalizationRules = 1009;
constexpr Command cmSpacesOptions = 1012;
constexpr Command cmOpenManual = 1013;
constexpr Command cmPrintableManual = 1014;
constexpr Command cmProductSupport = 1015;
constexpr Command cmReplaceOriginal = 1017;
constexpr Command cmGeneralOptions = 1018;
constexpr Command cmIfOptions = 1019;
constexpr Command cmIndentationOptions = 1020;
constexpr Command cmResetDefaults = 1021;
constexpr Command cmToggleScreenMode = 1022;
constexpr Command cmSaveStyle = 1023;
constexpr Command cmLoadStyle = 1024;
constexpr Command cmDefinition = 1057;
constexpr Command cmInherited = 1058;
constexpr Command cmRelaxed = 1061;
constexpr Command cmSaveFile = 1062;
constexpr Command cmSelectBlock = 1063;
constexpr Command cmShowHelp = 1066;
constexpr Command cmAlignWithOther = 1071;

// History lists of the file dialogs.
constexpr int kHistoryOpenFile = 100;
constexpr int kHistoryChangeDirectory = 101;

}  // namespace pellux
