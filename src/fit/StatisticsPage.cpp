#include "fit/StatisticsPage.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "platform/Cp437.h"
#include "platform/Keyboard.h"
#include "platform/Machine.h"
#include "platform/TextScreen.h"
#include "ui/Input.h"

namespace korvelan {

namespace {

constexpr uint8_t kF2Key = keycode::kF1 + 1;
constexpr std::string_view kHint = "F2 : statistiques";
constexpr int kHintRow = TextScreen::kRows - 1;  // line 25, 0-based
constexpr size_t kLineWidth = 79;                // never the 80th column: no wrap
constexpr size_t kMostLines = TextScreen::kRows;

// printf into a std::string; the texts are CP437, one byte per character.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[160];
  va_list args;
  va_start(args, format);
  // At most 159 bytes and the terminator are written; a longer result is cut.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The copy is terminated, which a string_view need not be, so c_str() can go to a %s; the
// temporary lives until the end of the calling expression.
std::string Cp(std::string_view cp437) {
  return std::string(cp437);
}

// A figure with 6 significant digits, "-" when it cannot be given.
std::string Figure(bool has, double v) {
  return has ? Format("%.6G", v) : "-";
}

void CoefficientLines(const FitStatistics& s, std::vector<std::string>& lines) {
  lines.push_back(Format("Coef.  %17s %15s %14s", "Valeur", Cp("Écart-type"_cp).c_str(),
                         Cp("Écart %"_cp).c_str()));
  for (size_t k = 0; k < static_cast<size_t>(s.count); ++k) {
    const CoefficientStatistics& c = s.coefficient[k];
    std::string error = c.adjusted ? "-" : Cp("-FIXE-"_cp);
    if (c.has_error) error = Format("%.4G", c.standard_error);
    const std::string percent = c.has_percent ? Format("%.3G %%", c.percent) : "";
    lines.push_back(Format("%c=     %17s %15s %14s", CoefficientLetter(k),
                           Format("%#.10G", c.value).c_str(), error.c_str(), percent.c_str()));
  }
}

void CorrelationLines(const FitStatistics& s, std::vector<std::string>& lines) {
  std::vector<size_t> adjusted;
  for (size_t k = 0; k < static_cast<size_t>(s.count); ++k)
    if (s.coefficient[k].adjusted) adjusted.push_back(k);
  if (!s.has_correlation || adjusted.size() < 2) return;
  lines.emplace_back();
  std::string header = Cp("Corrélations"_cp);
  for (size_t k : adjusted) header += Format("%7c", CoefficientLetter(k));
  lines.push_back(header);
  for (size_t k : adjusted) {
    std::string row = Format("   %c        ", CoefficientLetter(k));
    for (size_t l : adjusted) row += Format("%7.3f", s.correlation[k][l]);
    lines.push_back(row);
  }
}

void FigureLines(const FitStatistics& s, std::vector<std::string>& lines) {
  lines.emplace_back();
  lines.push_back(Cp(s.weighted ? "Chi² = "_cp : "RSS = "_cp) + Figure(s.has_rss, s.rss) +
                  Format("    ndl = %d    ", s.ndf) + Cp("Écart-type résiduel = "_cp) +
                  Figure(s.has_ndf_figures, s.residual_sd));
  lines.push_back(Cp("Chi² réduit = "_cp) + Figure(s.has_ndf_figures, s.reduced_chi2) +
                  Cp("    R² = "_cp) + Figure(s.has_r_squared, s.r_squared));
  lines.push_back(Cp("Distance relative rapportée par l'ajustement : "_cp) +
                  Format("%.6G", s.reported_distance));
  lines.push_back(Cp("Distance relative sqrt(RSS/Σy²) aux coefficients : "_cp) +
                  Figure(s.has_distance, s.distance));
  bool any_error = false;
  for (size_t k = 0; k < static_cast<size_t>(s.count); ++k) any_error |= s.coefficient[k].has_error;
  if (any_error)
    lines.push_back(Cp(s.scaled ? "Écarts-types mis à l'échelle par sqrt(RSS/ndl)"_cp
                                : "Écarts-types absolus, des sigma des points"_cp));
}

// Cuts a message at blanks into lines of the page's width.
void AddWrapped(std::string_view text, std::vector<std::string>& lines) {
  while (text.size() > kLineWidth) {
    // A blank at index 79 still counts, which gives a line of exactly 79 characters; the blank
    // itself is not carried to the next line.
    size_t cut = text.rfind(' ', kLineWidth);
    if (cut == std::string_view::npos || cut == 0) cut = kLineWidth;
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(std::min(text.size(), cut + 1));
  }
  // The remainder fits on one line; an empty message still adds an empty line.
  lines.emplace_back(text);
}

// The screen as the page found it.
struct SavedScreen {
  std::array<uint8_t, TextScreen::kBytes> cells;
  int row = 0, column = 0;
  uint8_t attribute = 0;
};

SavedScreen SaveScreen() {
  // The cells are held by value, so drawing the page leaves this copy as it was.
  return {textScreen().Memory(), textScreen().CursorRow(), textScreen().CursorColumn(),
          crt().TextAttr()};
}

void RestoreScreen(const SavedScreen& saved) {
  textScreen().CopyIn(saved.cells);
  textScreen().SetCursor(saved.row, saved.column);
  crt().SetTextAttr(saved.attribute);
}

// "F2 : statistiques" in the cells of line 25, in the current attribute; the
// cursor does not move and nothing scrolls.
void WriteHint() {
  for (size_t i = 0; i < kHint.size(); ++i)
    textScreen().Put(kHintRow, static_cast<int>(i), static_cast<uint8_t>(kHint[i]),
                     crt().TextAttr());
}

}  // namespace

FitStatistics StatisticsOf(const StatisticsRequest& request) {
  return ComputeFitStatistics(request.problem, request.coefficients, request.count,
                              request.distance);
}

std::vector<std::string> StatisticsPageLines(const FitStatistics& s) {
  std::vector<std::string> lines;
  lines.push_back(Cp("STATISTIQUES DE L'AJUSTEMENT"_cp) +
                  Format("  (%d points, %d ", s.points, s.adjusted) +
                  Cp(s.adjusted > 1 ? "coefficients ajustés)"_cp : "coefficient ajusté)"_cp));
  lines.emplace_back();
  CoefficientLines(s, lines);
  CorrelationLines(s, lines);
  FigureLines(s, lines);
  for (const std::string& message : s.messages) AddWrapped(message, lines);
  // The last line is "Taper une touche", after an empty one where there is
  // room.
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  // Room is kept for the prompt. Thirty lines are cut to 24 and the prompt is the 25th; twenty get
  // an empty line and the prompt, 22 in all; exactly 24 get the prompt directly.
  if (lines.size() > kMostLines - 1) lines.resize(kMostLines - 1);
  if (lines.size() < kMostLines - 1) lines.emplace_back();
  lines.push_back(Cp("Taper une touche"_cp));
  return lines;
}

void ShowStatisticsPage(const StatisticsRequest& request) {
  // The screen is saved before anything is drawn, and the lines are computed before the clearing,
  // so the old screen stays up during the calculation.
  const SavedScreen saved = SaveScreen();
  const std::vector<std::string> lines = StatisticsPageLines(StatisticsOf(request));
  crt().ClrScr();
  for (size_t i = 0; i < lines.size(); ++i) {
    // GotoXY takes the column first and counts from 1. Placing each line by position needs no line
    // break, not even after the 25th.
    crt().GotoXY(1, static_cast<int>(i) + 1);
    crt().Write(lines[i]);
  }
  while (!PollInput()) {
  }
  RestoreScreen(saved);
}

void WaitOfferingStatistics(const StatisticsRequest& request) {
  // Writing the hint once is enough: it is on the screen when ShowStatisticsPage saves it, so it
  // comes back with the restore.
  WriteHint();
  for (;;) {
    if (keyboard().KeyPressed()) {
      // A key other than F2 ends the wait, and its code is not passed to the caller.
      if (ReadKeyCode() != kF2Key) return;
      ShowStatisticsPage(request);
      continue;
    }
    // MouseChoice needs somewhere to put its answer; here it matters only that a choice was made.
    char button = 0;
    if (MouseChoice('O', 'N', button)) return;
  }
}

char AskYesNoOfferingStatistics(const StatisticsRequest& request) {
  WriteHint();
  for (;;) {
    if (keyboard().KeyPressed()) {
      const char key = static_cast<char>(ReadKeyCode());
      // char may be signed, in which case a code above 127 would be negative and not match; the
      // cast back to uint8_t avoids that.
      if (static_cast<uint8_t>(key) == kF2Key) {
        ShowStatisticsPage(request);
        continue;
      }
      // 'o' becomes 'O' and 'n' becomes 'N'. Other keys are returned too, so the caller decides
      // which of them count as an answer.
      return key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key;
    }
    char answer = 0;
    if (MouseChoice('O', 'N', answer)) return answer;
  }
}

}  // namespace korvelan
