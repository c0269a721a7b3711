#pragma once
// Characters that look like a blank or a minus sign but are neither. Text
// pasted from a document holds them; read as a word's character they would
// make "x" and "x" followed by a no-break space two names, or "−2" a name.
#include <cstdint>

namespace sc
{

struct LookAlike
{
    std::uint32_t codePoint;
    const char* name; // as a message names it: "no-break space U+00A0"
    bool dash;        // looks like the minus sign, else like a blank
};

// The look-alike that the UTF-8 sequence at text begins, null for any other.
const LookAlike* lookAlikeAt(const char* text);

} // namespace sc
