#pragma once
// The full-screen editor of the coefficients of F: their values and whether
// a fit may change them (AJUSTE) or not (-FIXE-), edited in place.

namespace korvelan {

void CoefficientEditor();

}  // namespace korvelan
