#pragma once
// Checks from inside the program that a harness (the monkey) switches on:
// every real that reaches the number display or is encoded as a 6-byte real
// goes past the value hook, and every evaluation of a formula past the step
// hook, so a harness can tell a loop that computes without ever polling from
// a program that waits. Both hooks are null in the program itself, where a
// check costs one test of a pointer.

namespace korvelan::debug_checks {

using ValueHook = void (*)(double value, const char* where);
using StepHook = void (*)();

inline ValueHook value_hook = nullptr;
inline StepHook step_hook = nullptr;

inline void CheckValue(double value, const char* where) {
  if (value_hook != nullptr) value_hook(value, where);
}

inline void CountStep() {
  if (step_hook != nullptr) step_hook();
}

}  // namespace korvelan::debug_checks
