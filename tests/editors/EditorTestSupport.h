#pragma once
// Helpers of the editor tests: scripts written as lists of keys, the point
// table set up in one call, screen cells and host files read, and the golden
// screens of this folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "frontend/headless/Headless.h"
#include "platform/Machine.h"
#include "state/AppState.h"
#include "support/Bytes.h"
#include "support/Golden.h"
#include "support/KeyScript.h"

namespace korvelan::editor_test {

// Each item is a key name ("Tab", "F3") or, after '=', text typed key by key
// (the tests' one script dialect).
inline void Script(HeadlessFrontend& fe, const std::vector<std::string>& items) {
  test_support::PlayScript(fe, items);
}

inline void SetPoints(const std::vector<std::pair<double, double>>& points) {
  AppState& app = App();
  app.PointCount = 0;
  for (const auto& [x, y] : points) {
    ++app.PointCount;
    app.PointX[app.PointCount] = x;
    app.PointY[app.PointCount] = y;
  }
}

// The CP437 characters of `count` cells of the text screen from (row,
// column), both from 0.
inline std::string Cells(int row, int column, int count) {
  std::string text;
  for (int c = column; c < column + count; ++c)
    text += static_cast<char>(textScreen().Char(row, c));
  return text;
}

inline std::vector<std::pair<double, double>> Points() {
  std::vector<std::pair<double, double>> points;
  for (int i = 1; i <= App().PointCount; ++i) points.emplace_back(App().PointX[i], App().PointY[i]);
  return points;
}

// The bytes of the file `name` in the test PC's directory, and the file
// written with `bytes`.
inline std::string HostFileBytes(const HeadlessPc& pc, const std::string& name) {
  return test_support::ReadFileBytes(pc.HostFile(name));
}
inline void WriteHostFile(const HeadlessPc& pc, const std::string& name, std::string_view bytes) {
  test_support::WriteFileBytes(pc.HostFile(name), bytes);
}

inline std::string GoldenPath(const std::string& name) {
  return std::string(KORVELAN_GOLDEN_DIR) + "/../editors/golden/" + name;
}

// This folder's golden screens (KORVELAN_UPDATE_GOLDEN=1 writes them anew).
inline void CompareWithGolden(const std::string& name, const std::string& actual) {
  test_support::CompareWithGoldenFile(GoldenPath(name), actual);
}

}  // namespace korvelan::editor_test
