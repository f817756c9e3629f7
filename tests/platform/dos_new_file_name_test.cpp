// The rule of DOS for the name of a new file: 8.3 by cutting, refused when
// no cut can make a name of it; what it gives is a name a search shows.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/DosFs.h"

namespace korvelan {
namespace {

TEST(DosNameForNewFile, CutsTo83OrRefuses) {
  struct Case {
    const char* typed;
    const char* made;  // nullptr: refused
  };
  const Case cases[] = {
      {"essai.dat", "ESSAI.DAT"},
      {"ESSAI", "ESSAI"},
      {"ABCDEFGH.DAT", "ABCDEFGH.DAT"},
      {"ABCDEFGHI.DAT", "ABCDEFGH.DAT"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY.GEN", "ABCDEFGH.GEN"},  // 29 characters
      {"ESSAI.DATA", "ESSAI.DAT"},
      {"ESSAI.", "ESSAI"},
      {"A", "A"},
      {"a-b_c~1.$$$", "A-B_C~1.$$$"},
      {"\x82t\x82.dat", "\x82T\x82.DAT"},  // CP437 letters are DOS names too
      {".GEN", nullptr},
      {".", nullptr},
      {"..", nullptr},
      {"", nullptr},
      {"X.Y.Z", nullptr},
      {"ESSAI..DAT", nullptr},
      {"A B.DAT", nullptr},
      {"ESSAI.DAT ", nullptr},
      {"A\tB", nullptr},
      {"A\x7F", nullptr},
      {"A+B.DAT", nullptr},
      {"A,B", nullptr},
      {"A;B", nullptr},
      {"A=B", nullptr},
      {"A[1]", nullptr},
      {"A|B", nullptr},
      {"A\"B", nullptr},
      {"A<B>", nullptr},
      {"A*.DAT", nullptr},
      {"A?.DAT", nullptr},
      {"A/B", nullptr},
      {"A\\B", nullptr},
      {"A:B", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> made = DosNameForNewFile(c.typed);
    if (c.made == nullptr) {
      EXPECT_FALSE(made.has_value()) << '"' << c.typed << "\" gives " << made.value_or("");
      continue;
    }
    ASSERT_TRUE(made.has_value()) << '"' << c.typed << '"';
    EXPECT_EQ(*made, c.made) << '"' << c.typed << '"';
    // An ASCII name made by the rule is one the selector lists, as it is.
    if (made->find_first_of("\x80\x81\x82") == std::string::npos) {
      EXPECT_EQ(DosSearchName(*made), *made) << '"' << c.typed << '"';
    }
  }
}

}  // namespace
}  // namespace korvelan
