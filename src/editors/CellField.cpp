/*
 * Edits a number directly in the shadow cells of its row, which are the only place the text is
 * held: typing, deleting and blanking write cells, and reading collects the same cells again. The
 * caller owns the cursor column and must keep it inside the field. The caller also has to show the
 * shadow afterwards.
 */
#include "editors/CellField.h"

#include "ui/NumberSyntax.h"
#include "ui/ShadowScreen.h"

namespace korvelan {

bool IsNumberFieldKey(int key) {
  return (key >= '0' && key <= '9') || key == '.' || key == '-' || key == 'E' || key == 'e' ||
         key == ' ';
}

void TypeIntoField(const CellField& field, int& column, char ch) {
  SetShadowChar(field.row, column, static_cast<uint8_t>(ch));
  if (column < field.last_column) ++column;
}

void BackspaceInField(const CellField& field, int& column) {
  if (column <= field.first_column) return;
  --column;
  DeleteInField(field, column);
}

void DeleteInField(const CellField& field, int column) {
  const ShadowScreen& shadow = Shadow();
  // Runs left to right because each cell copies its right neighbour before that one is
  // overwritten.
  for (int c = column; c < field.last_column; ++c)
    SetShadowChar(field.row, c, shadow.Char(field.row, c + 1));
  SetShadowChar(field.row, field.last_column, ' ');
}

void BlankField(const CellField& field, int& column) {
  for (int c = field.first_column; c <= field.last_column; ++c) SetShadowChar(field.row, c, ' ');
  column = field.first_column;
}

std::string FieldText(const CellField& field) {
  std::string text;
  const ShadowScreen& shadow = Shadow();
  for (int c = field.first_column; c <= field.last_column; ++c) {
    const uint8_t ch = shadow.Char(field.row, c);
    if (ch != ' ') text += static_cast<char>(ch);
  }
  return text;
}

bool ReadFieldNumber(const CellField& field, double& value) {
  value = 0;
  // Parsed into a local, so value stays 0 on failure whatever ParseReal leaves in read.
  double read = 0;
  if (!ParseReal(FieldText(field), read)) return false;
  value = read;
  return true;
}

}  // namespace korvelan
