#pragma once
// Why a run (a solve, a reset, a step) failed, in English, for the solver's
// error text: a host without a logger, or one that reads an XML model, learns
// the reason from getLastErrorStr as it learns why a read failed.
#include <expr/Build.h>

namespace SL_NS
{
// The text of the key that a failed run logged; null for a key without one.
const char* runFailureText(const char* key);
} // namespace SL_NS
