#pragma once
// editors/: the full-screen editors of the point table, the coefficients
// and the formula, the enter-the-function command, and the data files of
// points, coefficients, functions and whole applications with their records.
//
// Input and message services shared by the editors and their file commands.

#include <string_view>

namespace korvelan {

// Reads one key as the editors see it: a plain character as itself, an
// extended key (a 0 byte followed by its scan code) as 256 x the scan code.
// A second plain character already waiting is left for the next read, so
// keys typed quickly are never merged into one unknown code.
int ReadEditorKey();

// Waits until the left mouse button is up (after a click has been handled).
void WaitForMouseRelease();

// Waits for a key or a click of either button.
void WaitForKeyOrClick();

// A failed load: the message on its own line, "Taper une touche", a wait.
void ReportFileError(std::string_view message);
// A file that cannot be created: "nom de fichier incorrect" on its line,
// then "taper une touche" without line break, a wait.
void ReportCreateError();

}  // namespace korvelan
