#pragma once
// The one dialect of the headless key scripts of the tests: a list of items,
// each "@left" or "@right" (a click of that button on cell 1,1), "=text"
// (the text typed key by key, whatever it says), a key name the headless
// front-end knows ("Enter", "Esc", "F3", "Shift+Tab", "Alt+F4", "Ctrl+Y"),
// or else text typed key by key ("1.5", "N").

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/headless/Headless.h"

namespace korvelan::test_support {

inline void PlayScriptItem(HeadlessFrontend& fe, std::string_view item) {
  if (item == "@left")
    fe.ClickCell(1, 1, 1);
  else if (item == "@right")
    fe.ClickCell(1, 1, 2);
  else if (!item.empty() && item[0] == '=')
    fe.Type(item.substr(1));
  else if (HeadlessFrontend::KnowsKey(item))
    fe.Key(item);
  else
    fe.Type(item);
}

inline void PlayScript(HeadlessFrontend& fe, std::initializer_list<std::string_view> items) {
  for (std::string_view item : items) PlayScriptItem(fe, item);
}

inline void PlayScript(HeadlessFrontend& fe, const std::vector<std::string>& items) {
  for (const std::string& item : items) PlayScriptItem(fe, item);
}

}  // namespace korvelan::test_support
