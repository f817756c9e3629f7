// One program per folder: the lock on the folder of the state file. Two
// locks of one process conflict as two processes do (flock locks belong to
// the open folder, not to the process), so the cases run here; the e2e
// script shows it with two real programs.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/DosFs.h"
#include "state/StateFolderLock.h"
#include "support/TempTree.h"

namespace korvelan {
namespace {

using Outcome = StateFolderLock::Outcome;
using test_support::TempTree;

TEST(StateFolderLock, TheSecondInAFolderIsRefusedUntilTheFirstEnds) {
  TempTree tree;
  tree.Dir("a");
  tree.Dir("b");
  auto first = std::make_unique<StateFolderLock>();
  ASSERT_EQ(first->Take(tree.Path("a")), Outcome::kHeld);
  EXPECT_TRUE(first->Held());

  struct Case {
    const char* what;
    std::string folder;
    Outcome outcome;
  };
  const Case while_first_runs[] = {
      {"the same folder", tree.Path("a"), Outcome::kHeldByAnother},
      {"the same folder by another name", tree.Path("b/../a"), Outcome::kHeldByAnother},
      {"another folder", tree.Path("b"), Outcome::kHeld},
      {"a folder that does not exist", tree.Path("c"), Outcome::kCannotBeChecked},
  };
  for (const Case& c : while_first_runs) {
    StateFolderLock second;
    EXPECT_EQ(second.Take(c.folder), c.outcome) << c.what;
    EXPECT_EQ(second.Held(), c.outcome == Outcome::kHeld) << c.what;
  }

  first.reset();  // the first program ended
  StateFolderLock next;
  EXPECT_EQ(next.Take(tree.Path("a")), Outcome::kHeld);
}

TEST(StateFolderLock, AFileIsNoFolderToLock) {
  TempTree tree;
  tree.File("FONC-DE.F");
  StateFolderLock lock;
  EXPECT_EQ(lock.Take(tree.Path("FONC-DE.F")), Outcome::kCannotBeChecked);
  EXPECT_FALSE(lock.Held());
}

TEST(StateFolderLock, TheStateFolderIsTheCurrentDirectoryOfTheCurrentDrive) {
  TempTree tree;
  tree.Dir("c/DATA");
  DosFs fs;
  EXPECT_EQ(StateFolderOf(fs), std::nullopt) << "no drive mapped";
  fs.MapDrive(2, tree.Path("c"));
  ASSERT_EQ(fs.SetCurrentDrive(2), 0);
  EXPECT_EQ(StateFolderOf(fs), tree.Path("c"));
  ASSERT_EQ(fs.ChDir("DATA"), 0);
  EXPECT_EQ(StateFolderOf(fs), tree.Path("c/DATA"));
}

}  // namespace
}  // namespace korvelan
