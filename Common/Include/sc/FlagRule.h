#pragma once
// How a flag's value reads (out, conj, enabled, alwaysOn, ...), on both roads
// into the engine. Model text takes true, false or a number there, and a
// number is on unless it is 0; a value given outside model text (an XML
// attribute) reads as that same value would.
#include <optional>
#include <string_view>

namespace sc
{
// The flag a value gives, read as model text reads the value of a flag
// attribute: true or false, or a number in model text's form (1, 0, 2.5,
// -1, 1e3; on unless 0), the whole value without blanks. None for any
// other text ("TRUE", "yes", " true", "", ".5", "+1").
std::optional<bool> flagValue(std::string_view value);
} // namespace sc
