#pragma once
// The in-place editing of a number field of the editors' screens: the
// characters are typed straight into the cells of the shadow screen and the
// number is read back from there when the cursor leaves the row.

#include <string>

namespace korvelan {

// One field of a row, shadow-screen coordinates (from 0), both ends included.
struct CellField {
  int row;
  int first_column;
  int last_column;
};

// The characters a number field accepts: digits, '.', '-', 'E', 'e', blank.
bool IsNumberFieldKey(int key);
// Writes ch under the cursor; the cursor moves right unless on the last cell.
void TypeIntoField(const CellField& field, int& column, char ch);
// Not on the first cell: one cell left, then as DeleteInField.
void BackspaceInField(const CellField& field, int& column);
// The rest of the field from the cursor shifts one cell left, the last cell
// becomes blank.
void DeleteInField(const CellField& field, int column);
// Every cell blank, the cursor on the first cell.
void BlankField(const CellField& field, int& column);
// The non-blank characters of the field, so that "1 2" reads as "12".
std::string FieldText(const CellField& field);
// FieldText converted with the real syntax: false (and 0) when it is not a
// number, an empty field included.
bool ReadFieldNumber(const CellField& field, double& value);

}  // namespace korvelan
