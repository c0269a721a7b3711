#pragma once
// What a declared name may be, on both roads into the engine. Model text
// declares the word that its tokenizer reads where a declaration begins; a
// name given outside model text (an XML attribute) must be such a word: one
// word, not a word of the language, and without a character that only looks
// like a blank or a minus sign. Either road refuses it with the same key.
#include <sc/ExpressionRules.h>
#include <sc/ModelRecords.h>

#include <cstdint>
#include <string_view>

namespace sc
{
// A token that the model-text tokenizer read (of kind t, with its identifier
// and text) is a word of the language where a name is declared: no
// expression could read a symbol of that name. A group name, "end" and
// "@main" give a line its structure there: they stand for a name only when
// "=" follows them (assignFollows).
bool isLanguageWord(Token t, std::uint16_t identifier, const char* text, bool assignFollows);

// The first fault of a name given outside model text, read with the default
// language (complex: a complex model's); no fault for a name that a model
// text declaration could hold.
ExpressionCheck checkDeclaredName(std::string_view name, bool complex);

// The compiler names the symbols it adds after the symbols they belong to:
// x@_ the value of the state x at the previous time point, x#k1, x#k2, ...
// its stage values, y#div the polynomial part of y's transfer function. A
// declared symbol of such a name would stand beside the added one under one
// name, and a model text's expression read the declared one: the fault of a
// name of one of these forms (another name before the suffix, whatever the
// model declares), or null.
const ExpressionFault* generatedNameFault(std::string_view name);

// checkDeclaredName, then generatedNameFault: the rule for the name of a
// variable, parameter, random generator or statistic.
ExpressionCheck checkSymbolName(std::string_view name, bool complex);

// A dynamic model's own parameters, its time and its time step, which its
// solver sets: declared as a variable, such a name would take an equation
// that no line gives it.
constexpr const char* timeName = "t";
constexpr const char* deltaTimeName = "dT";
bool isTimeName(std::string_view name);
} // namespace sc
