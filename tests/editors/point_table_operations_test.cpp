/*
 * Exercises the edits of a point table in memory: insert, delete, logarithm and exponential of a
 * column, and swapping x with y. Rows are numbered from 1 and the valid ones run up to the count.
 * The operations work in place on the caller's columns and count, and return false when they
 * refuse, in which case the data must be unchanged. The local Table builds the input and turns the
 * result back into a list that can be compared.
 */
#include "editors/PointTableOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace korvelan {
namespace {

struct Table {
  PointColumn x{}, y{};
  int16_t count = 0;
  // The count is raised before storing, so the first point lands at index 1 and index 0 stays
  // unused.
  explicit Table(const std::vector<std::pair<double, double>>& points) {
    for (const auto& [px, py] : points) {
      ++count;
      x[count] = px;
      y[count] = py;
    }
  }
  // The view refers to this object's own columns and count: an insert through it changes t.count.
  // The Table must therefore outlive it.
  PointTable view() { return {x, y, count}; }
  std::vector<std::pair<double, double>> points() const {
    std::vector<std::pair<double, double>> out;
    for (int i = 1; i <= count; ++i) out.emplace_back(x[i], y[i]);
    return out;
  }
};

using Points = std::vector<std::pair<double, double>>;

TEST(PointTableOperations, InsertDuplicatesThePointUnderTheCursor) {
  Table t({{1, 10}, {2, 20}, {3, 30}});
  ASSERT_TRUE(InsertPoint(t.view(), 2));
  EXPECT_EQ(t.points(), (Points{{1, 10}, {2, 20}, {2, 20}, {3, 30}}));
  // Inserting on the last row adds a copy of the last point at the end.
  ASSERT_TRUE(InsertPoint(t.view(), 4));
  EXPECT_EQ(t.points(), (Points{{1, 10}, {2, 20}, {2, 20}, {3, 30}, {3, 30}}));
}

TEST(PointTableOperations, InsertRefused) {
  Table t({{1, 10}});
  EXPECT_FALSE(InsertPoint(t.view(), 2)) << "the row after the table";
  EXPECT_FALSE(InsertPoint(t.view(), 0));
  EXPECT_EQ(t.count, 1);
  // Filled by hand up to the limit. There is no room to shift even one row, so an insert is
  // refused at the first row as well as the last, and point 100 is not pushed out.
  Table full({});
  for (int i = 1; i <= kMaxPoints; ++i) full.x[i] = i;
  full.count = kMaxPoints;
  EXPECT_FALSE(InsertPoint(full.view(), 100));
  EXPECT_FALSE(InsertPoint(full.view(), 1));
  EXPECT_EQ(full.count, kMaxPoints);
  EXPECT_EQ(full.x[100], 100);
}

TEST(PointTableOperations, Delete) {
  Table t({{1, 10}, {2, 20}, {3, 30}});
  ASSERT_TRUE(DeletePoint(t.view(), 1));
  EXPECT_EQ(t.points(), (Points{{2, 20}, {3, 30}}));
  // Row 2 is now the former third point, because the first delete moved the rows up.
  ASSERT_TRUE(DeletePoint(t.view(), 2));
  EXPECT_EQ(t.points(), (Points{{2, 20}}));
  EXPECT_FALSE(DeletePoint(t.view(), 2)) << "the row after the table";
  ASSERT_TRUE(DeletePoint(t.view(), 1));
  EXPECT_FALSE(DeletePoint(t.view(), 1)) << "an empty table";
  EXPECT_EQ(t.count, 0);
}

// Both bounds are included: the logarithm takes values from e^-80 to e^80, the exponential takes
// -80 to 80. One value outside refuses the whole column, so in {1, 0, 10} the 1 and the 10 keep
// their values too.
TEST(PointTableOperations, LogAndExpBounds) {
  const double e80 = std::exp(80.0), em80 = std::exp(-80.0);
  const struct {
    const char* name;
    bool log;
    std::vector<double> column;
    bool applies;
  } cases[] = {
      {"log of positives", true, {1, std::exp(1.0), 10}, true},
      {"log with a zero", true, {1, 0, 10}, false},
      {"log with a negative", true, {1, -2}, false},
      {"log at both bounds", true, {em80, e80}, true},
      {"log above e^80", true, {1, e80 * 1.001}, false},
      {"log below e^-80", true, {em80 * 0.999}, false},
      {"exp in range", true, {}, true},
      {"exp at both bounds", false, {-80, 80}, true},
      {"exp of 80.5", false, {1, 80.5}, false},
      {"exp of -80.5", false, {-80.5}, false},
      {"exp of small values", false, {0, 1, -1}, true},
  };
  for (const auto& c : cases) {
    PointColumn column{};
    for (size_t i = 0; i < c.column.size(); ++i) column[i + 1] = c.column[i];
    // The column is changed in place, so the expected values have to come from a copy.
    const PointColumn before = column;
    const int count = static_cast<int>(c.column.size());
    const bool applied = c.log ? LogColumn(column, count) : ExpColumn(column, count);
    EXPECT_EQ(applied, c.applies) << c.name;
    for (int i = 1; i <= count; ++i) {
      const double expected =
          !c.applies ? before[i] : (c.log ? std::log(before[i]) : std::exp(before[i]));
      // The absolute part is needed where the result is 0, as for log 1, since a relative
      // tolerance would shrink to nothing there.
      EXPECT_NEAR(column[i], expected, std::abs(expected) * 1e-11 + 1e-12) << c.name << " " << i;
    }
    EXPECT_EQ(column[count + 1], 0) << c.name << ": nothing beyond the table";
  }
}

TEST(PointTableOperations, Swap) {
  Table t({{1, 10}, {2, 20}});
  EXPECT_TRUE(SwapPoint(t.view(), 2));
  EXPECT_EQ(t.points(), (Points{{1, 10}, {20, 2}}));
  EXPECT_FALSE(SwapPoint(t.view(), 3));
  // Row 2 was already swapped to (20, 2), so this brings it back to (2, 20) while row 1 becomes
  // (10, 1).
  SwapAllPoints(t.view());
  EXPECT_EQ(t.points(), (Points{{10, 1}, {2, 20}}));
}

}  // namespace
}  // namespace korvelan
