// Loading the program's modules: found beside the object that loads them,
// their table handed over only when its version matches, every refusal said
// in French on standard error and answered by null (never a crash).

#include "platform/ModuleLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "frontend/terminal/ChafaModule.h"

namespace korvelan {
namespace {

std::string FolderOfThisProgram() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string whole(path, static_cast<size_t>(length));
  return whole.substr(0, whole.rfind('/'));
}

TEST(ModuleLoader, ModulesAreLookedForBesideTheProgram) {
  EXPECT_EQ(ModuleFolder(), FolderOfThisProgram());
}

TEST(ModuleLoader, AMatchingModuleGivesItsTable) {
  // The test program is built with the modules beside it.
  const auto* table = LoadModule<term::ChafaModule>(
      term::kPictureModuleFile, term::kChafaModuleEntry, term::kChafaModuleVersion);
  ASSERT_NE(table, nullptr);
  EXPECT_NE(table->new_painter, nullptr);
  EXPECT_NE(table->render, nullptr);
}

struct RefusalCase {
  const char* what;
  const char* file;
  const char* entry;
  int version;
  const char* said;  // part of the line on standard error
};

const RefusalCase kRefusals[] = {
    {"missing file", "korvelan-absent.so", "korvelan_absent_module", 1, "manque"},
    {"no such entry point", term::kPictureModuleFile, "korvelan_absent_module",
     term::kChafaModuleVersion, "n'a pas de point d'entrée korvelan_absent_module"},
    {"another version", term::kPictureModuleFile, term::kChafaModuleEntry,
     term::kChafaModuleVersion + 1, "ne correspond pas à ce programme"},
};

TEST(ModuleLoader, RefusalsAreSaidAndGiveNull) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    const auto* table = LoadModule<term::ChafaModule>(c.file, c.entry, c.version);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(table, nullptr);
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_NE(said.find(c.file), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace korvelan
