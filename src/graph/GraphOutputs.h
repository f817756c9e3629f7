#pragma once
// The outputs the graph viewer offers: IMPR. (the printer), BMP.H and BMP.V
// (the bitmap file, landscape or portrait).

#include <functional>
#include <string_view>

namespace korvelan {

struct GraphOutput {
  char letter;                      // P, H or V
  std::string_view question_title;  // of the O/N question
  std::string_view question;
  std::string_view banner;         // written under the graph while it runs
  std::string_view message_title;  // of the box that stays meanwhile
};

// The output of a menu letter, nullptr for any other letter.
const GraphOutput* GraphOutputOf(char letter);

// What produces an output from the viewer's graph and scale: the printed
// page for P, the bitmap file for H and V; empty for any other letter.
std::function<void()> GraphOutputRunner(char letter);

// Asks the output's question; answered O, writes its banner, shows its box,
// runs it and leaves graphics mode, and the viewer ends (true). Any other
// answer leaves the graph as it was (false).
bool OfferGraphOutput(const GraphOutput& output, const std::function<void()>& run);

}  // namespace korvelan
