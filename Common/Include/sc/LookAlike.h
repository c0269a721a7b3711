#pragma once
// Characters that a reader cannot tell from a blank, a minus sign or another
// sign of the model text, or does not see at all. Text pasted from a
// document or a web page holds them; read as a word's character they would
// make "x" and "x" followed by a no-break space (or a zero-width joiner) two
// names, "−2" or "x＝1" a name.
#include <cstddef>
#include <cstdint>

namespace sc
{

// What a reader takes the character for.
enum class LookAlikeKind : std::uint8_t
{
    Blank, // a space, or nothing: invisible, or a control of the text's direction
    Dash,  // the minus sign '-'
    Sign   // another sign: = + * / and the rest of the ASCII signs
};

// A range of code points that share a name, most of them one code point.
struct LookAlike
{
    std::uint32_t first, last;
    const char* name; // as a message names it, before the code point: "no-break space"
    LookAlikeKind kind;
};

// The look-alike that the UTF-8 sequence at text begins, null for any other
// character; pCodePoint, when given, receives its code point.
const LookAlike* lookAlikeAt(const char* text, std::uint32_t* pCodePoint = nullptr);

// The name and code point of the look-alike at text ("zero-width joiner
// U+200D") into out, of size n; an empty text for any other character.
void nameLookAlikeAt(const char* text, char* out, std::size_t n);

} // namespace sc
