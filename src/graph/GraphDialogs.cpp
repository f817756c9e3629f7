#include "graph/GraphDialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Graph.h"
#include "platform/Machine.h"
#include "ui/Input.h"

namespace korvelan {

namespace {

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The box of both dialogs, centred and wide enough for either text with two
// characters to spare.
struct DialogBox {
  int left, top, right, bottom;
  int th;  // text height
};

DialogBox BoxFor(const Graph& g, std::string_view title, std::string_view text) {
  int cx = g.GetMaxX() / 2, cy = g.GetMaxY() / 2, th = g.TextHeight("I");
  int w = std::max(g.TextWidth(std::string(title) + "XX"), g.TextWidth(std::string(text) + "XX"));
  return {cx - w / 2, cy - 2 * th, cx + w / 2, cy + 2 * th, th};
}

// Saves the screen under the box, clears the box (the saved image put on
// itself with XOR) and draws its border one pixel inside.
std::vector<uint8_t> OpenBox(Graph& g, const DialogBox& b) {
  std::vector<uint8_t> saved(g.ImageSize(b.left, b.top, b.right, b.bottom));
  g.GetImage(b.left, b.top, b.right, b.bottom, saved.data());
  g.PutImage(b.left, b.top, saved.data(), bgi::XORPut);
  g.Rectangle(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1);
  return saved;
}

}  // namespace

char GraphQuestion(std::string_view title, std::string_view question, char yes, char no,
                   char default_answer) {
  Graph& g = graph();
  DialogBox b = BoxFor(g, title, question);
  std::vector<uint8_t> saved = OpenBox(g, b);
  int cy = g.GetMaxY() / 2;
  g.Rectangle(b.left + 1, cy - b.th + 5, b.right - 1, cy + 2 * b.th - 1);
  g.OutTextXY(b.left + 5, cy - 2 * b.th + 3, title);
  g.OutTextXY(b.left + 5, cy + 3, question);
  WaitForButtonsUp();
  char answer = 0;
  for (;;) {
    if (keyboard().KeyPressed()) {
      char key = Upper(static_cast<char>(ReadKeyCode()));
      answer = (key == yes || key == no) ? key : default_answer;
      break;
    }
    if (MouseChoice(yes, no, answer)) break;
  }
  g.PutImage(b.left, b.top, saved.data(), bgi::CopyPut);
  return answer;
}

void GraphMessage(std::string_view title, std::string_view text) {
  Graph& g = graph();
  DialogBox b = BoxFor(g, title, text);
  OpenBox(g, b);
  int cy = g.GetMaxY() / 2;
  g.OutTextXY(b.left + 5, cy - 2 * b.th + 5, title);
  g.OutTextXY(b.left + 5, cy + 3, text);
}

}  // namespace korvelan
