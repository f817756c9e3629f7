// Data read as written: a first line is a header only when none of the
// fields that are read reads as a number; elsewhere a field that does not
// read, or a column that is not there, is an error that names its line and
// its field; columns that are not read are not parsed; a UTF-8 byte-order
// mark is skipped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "batch/BatchData.h"
#include "batch/BatchExit.h"

namespace korvelan {
namespace {

using namespace korvelan::batch;

TEST(BatchDataWritten, AFirstLineWithANumberIsARowNotAHeader) {
  const struct {
    const char* what;
    const char* text;
    std::vector<int> columns;
    bool sigma;
    const char* says;  // empty: read, with `points` points
    size_t points;
  } cases[] = {
      {"a typo on the first line",
       "1 2.7l97\n2 3.62\n3 4.93\n",
       {},
       false,
       "essai, ligne 1 : colonne 2 (y) : « 2.7l97 » n'est pas un nombre",
       0},
      {"a typo in x on the first line",
       "1x 2.7\n2 3.62\n",
       {},
       false,
       "essai, ligne 1 : colonne 1 (x) : « 1x »",
       0},
      {"a header of words", "x y\n1 2.7\n2 3.62\n", {}, false, "", 2},
      {"a header with a third word and --sigma", "x y s\n1 2.7 0.1\n2 3.6 0.1\n", {}, true, "", 2},
      {"a typo on a later line",
       "x y\n1 2.7\n2 3.6z\n",
       {},
       false,
       "essai, ligne 3 : colonne 2 (y) : « 3.6z »",
       0},
      {"a label column that is not read", "1 a 2.7\n2 b 3.6\n", {1, 3}, false, "", 2},
      {"a label column in the header too", "t nom y\n1 a 2.7\n2 b 3.6\n", {1, 3}, false, "", 2},
      {"a chosen column that is not there",
       "1 2.7\n2 3.6\n",
       {1, 3},
       false,
       "essai, ligne 1 : colonne 3 (y) absente",
       0},
      {"--sigma without a third column",
       "1 2.7\n2 3.6\n",
       {},
       true,
       "essai, ligne 1 : colonne 3 (sigma de y) absente",
       0},
      {"--sigma with one row short",
       "1 2.7 0.1\n2 3.6\n",
       {},
       true,
       "essai, ligne 2 : colonne 3 (sigma de y) absente",
       0},
      {"a byte-order mark before the header", "\xEF\xBB\xBFx y\n1 2.7\n2 3.6\n", {}, false, "", 2},
      {"a byte-order mark before a row",
       "\xEF\xBB\xBF"
       "1 2.7\n2 3.6\n",
       {},
       false,
       "",
       2},
      {"a byte-order mark before a point file",
       "\xEF\xBB\xBF  2\n 1 2.7\n 2 3.6\n",
       {},
       false,
       "",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BatchData data;
    DataSource source;
    source.columns = c.columns;
    const BatchError e = ParseDataText(c.text, "essai", source, c.sigma, data);
    if (*c.says == 0) {
      ASSERT_FALSE(e.failed()) << e.message;
      EXPECT_EQ(data.x.size(), c.points);
      EXPECT_EQ(data.x.front(), 1);
      continue;
    }
    EXPECT_EQ(e.code, kExitBadLine);
    EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
  }
}

// The whole way through the program: the typo is no longer a point lost.
TEST(BatchDataWritten, ATypoOnTheFirstLineStopsTheFit) {
  const auto r = batchtest::RunKorvelan({"fit", "-", "A*EXP(B*X)", "--start", "A=1,B=0.1"},
                                        "1 2.7l97\n2 3.62\n3 4.93\n4 6.62\n");
  EXPECT_EQ(r.code, kExitBadLine);
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_NE(r.err.find("ligne 1"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace korvelan
