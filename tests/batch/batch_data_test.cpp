// The data of a batch command: the point file, text tables in their
// separators and decimal commas, header and comments, chosen columns, sigma;
// the unreadable line named by its number. And the command line's numbers.

#include <gtest/gtest.h>

#include "batch/BatchArguments.h"
#include "batch/BatchData.h"

namespace korvelan::batch {
namespace {

// Runs the data reader and the argument reader directly in the test process, without starting the
// program. A table row is parsed into a fresh BatchData, then either the numbers are compared or
// the error code and a part of the message are checked. The argument tests fill a Request and look
// at its fields, where coefficients are indexed by letter from A = 1.
struct TableCase {
  const char* what;
  const char* text;
  std::vector<int> columns;
  bool sigma;
  std::vector<double> x, y, s;
};

TEST(BatchData, FormatsReadTheSamePoints) {
  const TableCase cases[] = {
      {"point file",
       "  2\r\n     1.000000      2.500000\r\n    -3.000000      4.000000\r\n",
       {},
       false,
       {1, -3},
       {2.5, 4},
       {}},
      {"blanks, header, comments",
       "# essai\nx y\n1 2.5 # premier\n\n-3 4\n",
       {},
       false,
       {1, -3},
       {2.5, 4},
       {}},
      {"commas", "x,y\n1,2.5\n-3,4\n", {}, false, {1, -3}, {2.5, 4}, {}},
      {"semicolons and decimal commas", "x;y\n1;2,5\n-3;4\n", {}, false, {1, -3}, {2.5, 4}, {}},
      {"tabs and decimal commas", "1\t2,5\n-3\t4\n", {}, false, {1, -3}, {2.5, 4}, {}},
      {"chosen columns", "t a y\n1 9 2.5\n-3 9 4\n", {1, 3}, false, {1, -3}, {2.5, 4}, {}},
      {"sigma", "1 2.5 0.1\n-3 4 0.2\n", {}, true, {1, -3}, {2.5, 4}, {0.1, 0.2}},
      {"exponents", "1e0 25E-1\n-3 +4\n", {}, false, {1, -3}, {2.5, 4}, {}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.what);
    BatchData data;
    DataSource source;
    // Column numbers count from 1: {1, 3} on "1 9 2.5" takes 1 as x and 2.5 as y. An empty list
    // takes the first two columns.
    source.columns = c.columns;
    ASSERT_FALSE(ParseDataText(c.text, "essai", source, c.sigma, data).failed());
    // The comparison is exact in length, order and value, so 25E-1 and 2,5 must both give the same
    // double as the literal 2.5.
    EXPECT_EQ(data.x, c.x);
    EXPECT_EQ(data.y, c.y);
    EXPECT_EQ(data.sigma, c.s);
  }
}

TEST(BatchData, BadLinesAreNamedByTheirNumber) {
  const struct {
    const char* text;
    bool sigma;
    // A part of the expected message; an empty string marks a text that must be accepted.
    const char* says;
  } cases[] = {
      {"x y\n1 2\n3 quatre\n", false, "essai, ligne 3 :"},
      {"1 2\nx y\n", false, "essai, ligne 2 :"},  // a header only comes first
      {"  2\n 1 2\n 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 "
       "9\n",
       false, ""},
      {"1 2 0\n", true, "essai, ligne 1 : l'écart-type"},
      {"# rien\n", false, "aucun point"},
      {"  3\n 1 2\n 1 z\n 3 4\n", false, "essai, ligne 3 : point illisible"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    BatchData data;
    const BatchError e = ParseDataText(c.text, "essai", DataSource{}, c.sigma, data);
    if (*c.says == 0) {
      EXPECT_FALSE(e.failed()) << e.message;  // anything after the second number is ignored
      continue;
    }
    // The text that holds only a comment has no line to name, yet it gives the same code.
    EXPECT_EQ(e.code, kExitBadLine);
    EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
  }
}

TEST(BatchArguments, NegativeNumbersAreValuesAndOptionsTakeBothForms) {
  Request r;
  ASSERT_FALSE(
      ParseBatchArguments({"eval", "X*A", "-2", "--start=A=3", "-.5", "B=-1e3"}, r).failed());
  EXPECT_EQ(r.eval_x, (std::vector<double>{-2, -0.5}));
  ASSERT_EQ(r.fit.start.size(), 2u);
  EXPECT_EQ(r.fit.start[0].ref.name, "A");
  EXPECT_EQ(r.fit.start[0].value, 3);
  EXPECT_EQ(r.fit.start[1].ref.name, "B");
  EXPECT_EQ(r.fit.start[1].value, -1000);

  Request f;
  ASSERT_FALSE(ParseBatchArguments({"fit", "-", "A*X+B", "--bounds", "A=0:10,B=:5", "--fix", "c",
                                    "--method", "lm", "--max-iter", "7", "--columns", "2,4"},
                                   f)
                   .failed());
  ASSERT_EQ(f.data.size(), 1u);
  EXPECT_EQ(f.data[0].path, "-");
  EXPECT_EQ(*f.formula, "A*X+B");
  ASSERT_EQ(f.fit.bounds.size(), 2u);
  EXPECT_EQ(f.fit.bounds[0].ref.name, "A");
  EXPECT_EQ(f.fit.bounds[0].bound.lower, 0);
  EXPECT_EQ(f.fit.bounds[0].bound.upper, 10);
  EXPECT_FALSE(f.fit.bounds[1].bound.lower.has_value());
  EXPECT_EQ(f.fit.bounds[1].bound.upper, 5);
  ASSERT_EQ(f.fit.fix.size(), 1u);
  EXPECT_EQ(f.fit.fix[0].name, "c");
  EXPECT_EQ(f.fit.method, Method::kLevenbergMarquardt);
  EXPECT_EQ(f.fit.max_iterations, 7);
  EXPECT_EQ(f.data[0].columns, (std::vector<int>{2, 4}));
}

TEST(BatchArguments, NumbersRefuseWhatIsNotOne) {
  // The whole text must be one finite number: 1e999 overflows, "1 " leaves a blank over, and the
  // decimal comma of the tables is refused here.
  for (const char* text : {"", "+", "1,5", "inf", "nan", "1e999", "0x10", "2E", "++1", "1 "}) {
    double v = 0;
    EXPECT_FALSE(ParseNumber(text, v)) << text;
  }
}

}  // namespace
}  // namespace korvelan::batch
