/*
 * Edits the point table in place: shifting rows, exchanging the two columns, or taking logarithms
 * and exponentials of one column. PointTable is passed by value but holds references, so changes
 * to its arrays and count reach the caller. Where an operation can be refused, its checks come
 * before the first store.
 */
#include "editors/PointTableOperations.h"

#include <cmath>
#include <utility>

#include "platform/Real6.h"

namespace korvelan {

namespace {

constexpr double kExponentBound = 80;

// A count beyond the arrays (never made by the program) is read as full.
int Limit(int count) {
  return count > kMaxPoints ? kMaxPoints : count;
}

bool IsPoint(const PointTable& table, int k) {
  return k >= 1 && k <= Limit(table.count);
}

}  // namespace

bool InsertPoint(PointTable table, int k) {
  if (table.count >= kMaxPoints || !IsPoint(table, k)) return false;
  // Runs from the top down so that no value is overwritten before it is copied. With 3 points and
  // k = 2, point 3 goes to 4, then 2 to 3, and the count becomes 4.
  for (int i = table.count; i >= k; --i) {
    table.x[i + 1] = table.x[i];
    table.y[i + 1] = table.y[i];
  }
  ++table.count;
  return true;
}

bool DeletePoint(PointTable table, int k) {
  if (!IsPoint(table, k)) return false;
  for (int i = k; i < table.count; ++i) {
    table.x[i] = table.x[i + 1];
    table.y[i] = table.y[i + 1];
  }
  --table.count;
  return true;
}

// The results are stored as the table stores every value: rounded to Real6.
bool LogColumn(PointColumn& column, int count) {
  const double low = std::exp(-kExponentBound), high = std::exp(kExponentBound);
  count = Limit(count);
  // The negated range also refuses NaN, which fails both comparisons. A separate pass checks all
  // values first, so a bad last value leaves the column unchanged.
  for (int i = 1; i <= count; ++i)
    if (!(column[i] >= low && column[i] <= high)) return false;
  for (int i = 1; i <= count; ++i) column[i] = RoundToReal6(std::log(column[i]));
  return true;
}

bool ExpColumn(PointColumn& column, int count) {
  count = Limit(count);
  for (int i = 1; i <= count; ++i)
    if (!(column[i] >= -kExponentBound && column[i] <= kExponentBound)) return false;
  for (int i = 1; i <= count; ++i) column[i] = RoundToReal6(std::exp(column[i]));
  return true;
}

bool SwapPoint(PointTable table, int k) {
  if (!IsPoint(table, k)) return false;
  std::swap(table.x[k], table.y[k]);
  return true;
}

void SwapAllPoints(PointTable table) {
  for (int i = 1; i <= Limit(table.count); ++i) std::swap(table.x[i], table.y[i]);
}

}  // namespace korvelan
