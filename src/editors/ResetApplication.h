#pragma once
// MenuCode 108: erases the work (formula, coefficients, point table and
// flags) once the user has answered O to the question.

namespace korvelan {

void ResetApplication();

}  // namespace korvelan
