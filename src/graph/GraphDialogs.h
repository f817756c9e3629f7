#pragma once
// The boxes the graph viewer shows over the graph: a question answered by a
// letter, and a message that stays while the output it announces runs.

#include <string_view>

namespace korvelan {

// A box in the middle of the screen with the title and the question; a left
// click answers `yes`, a right click `no`, a key its letter in upper case
// when it is one of the two, else `default_answer`. The graph under the box
// is put back before the answer is returned.
char GraphQuestion(std::string_view title, std::string_view question, char yes, char no,
                   char default_answer);

// The same box with a title and a text; it stays on the screen.
void GraphMessage(std::string_view title, std::string_view text);

}  // namespace korvelan
