#pragma once
// The DOS file system tests' fixture: two drives on fresh host trees.

#include <gtest/gtest.h>

#include "platform/DosFs.h"
#include "support/TempTree.h"

namespace korvelan::dosfs_test {

using TempTree = test_support::TempTree;

// Drives C: and D: on two fresh trees, C: current.
class TwoDrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.MapDrive(2, c_.root());
    fs_.MapDrive(3, d_.root());
    ASSERT_EQ(fs_.SetCurrentDrive(2), 0);
  }
  TempTree c_;
  TempTree d_;
  DosFs fs_;
};

}  // namespace korvelan::dosfs_test
