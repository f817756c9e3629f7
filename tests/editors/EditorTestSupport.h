#pragma once
// Helpers of the editor tests: scripts written as lists of keys, the point
// table set up in one call, and the golden screens of this folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/headless/Headless.h"
#include "state/AppState.h"

namespace korvelan::editor_test {

// Each item is a key name ("Tab", "F3") or, after '=', text typed key by key.
inline void Script(HeadlessFrontend& fe, const std::vector<std::string>& items) {
  for (const std::string& item : items) {
    if (!item.empty() && item[0] == '=')
      fe.Type(item.substr(1));
    else
      fe.Key(item);
  }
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

inline std::vector<std::pair<double, double>> Points() {
  std::vector<std::pair<double, double>> points;
  for (int i = 1; i <= App().PointCount; ++i) points.emplace_back(App().PointX[i], App().PointY[i]);
  return points;
}

inline std::string HostFileBytes(const HeadlessPc& pc, const std::string& name) {
  std::ifstream in(pc.HostFile(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline std::string GoldenPath(const std::string& name) {
  return std::string(KORVELAN_GOLDEN_DIR) + "/../editors/golden/" + name;
}

// KORVELAN_UPDATE_GOLDEN=1 writes the golden file from the current screen.
inline void CompareWithGolden(const std::string& name, const std::string& actual) {
  if (std::getenv("KORVELAN_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(GoldenPath(name), std::ios::binary) << actual;
    return;
  }
  std::ifstream in(GoldenPath(name), std::ios::binary);
  std::ostringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(actual, expected.str()) << "expected:\n" << expected.str() << "\nactual:\n" << actual;
}

}  // namespace korvelan::editor_test
