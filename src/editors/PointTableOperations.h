#pragma once
// The whole-table operations of the point editor's buttons, as pure
// functions over the point arrays (1-based, as in AppState). Each answers
// whether it changed the table; a refused operation leaves it untouched.

#include <array>
#include <cstdint>

#include "state/AppState.h"

namespace korvelan {

using PointColumn = std::array<double, kMaxPoints + 1>;

struct PointTable {
  PointColumn& x;
  PointColumn& y;
  int16_t& count;
};

// Point k is present twice afterwards (points k..count move one place up).
// Refused when the table is full or k is not a point of the table.
bool InsertPoint(PointTable table, int k);
// Points k+1..count move one place down. Refused when k is not a point.
bool DeletePoint(PointTable table, int k);
// ln of every value of the column, when all lie in [e^-80, e^80].
bool LogColumn(PointColumn& column, int count);
// e^value of every value, when all lie in [-80, 80].
bool ExpColumn(PointColumn& column, int count);
// Exchanges x and y of point k (when it is a point of the table).
bool SwapPoint(PointTable table, int k);
// Exchanges x and y of every point.
void SwapAllPoints(PointTable table);

}  // namespace korvelan
