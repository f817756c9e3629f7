#pragma once
// Golden files: what a screen, a picture or a page must be, checked in under
// tests/golden/ (or a folder's own golden/). KORVELAN_UPDATE_GOLDEN=1 writes
// them anew from what the test produced (look at them before committing).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/Bytes.h"

namespace korvelan::test_support {

// The path of a file in tests/golden/.
inline std::string GoldenPath(const std::string& name) {
  return std::string(KORVELAN_GOLDEN_DIR) + "/" + name;
}

inline bool UpdatingGolden() {
  const char* update = std::getenv("KORVELAN_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

// The expected bytes of the golden file at `path`; when updating, `actual`
// is written there first. A missing file fails the test.
inline std::string ExpectedGolden(const std::string& path, const std::string& actual) {
  if (UpdatingGolden()) {
    std::ofstream out(path, std::ios::binary);
    out << actual;
    EXPECT_TRUE(out.good()) << path;
  }
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing " << path << " (KORVELAN_UPDATE_GOLDEN=1 writes it)";
  return ReadFileBytes(path);
}

// A text dump (screen characters or attributes) against its golden file;
// both are printed when they differ.
inline void CompareWithGoldenFile(const std::string& path, const std::string& actual) {
  const std::string expected = ExpectedGolden(path, actual);
  EXPECT_EQ(actual, expected) << "expected:\n" << expected << "\nactual:\n" << actual;
}

inline void CompareWithGolden(const std::string& name, const std::string& actual) {
  CompareWithGoldenFile(GoldenPath(name), actual);
}

}  // namespace korvelan::test_support
