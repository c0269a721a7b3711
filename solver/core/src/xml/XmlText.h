#pragma once
// How attribute values of an XML model read: numbers and trimmed pieces of
// text.
#include <expr/Build.h>
#include <td/String.h>

#include <string_view>

namespace SL_NS
{
// Optional blanks, an optional sign when allowed, digits with an optional
// point and fraction (2., 2.5; not .5, as in model text), an optional
// exponent with at least one digit, optional blanks, and nothing else.
bool isNumber(std::string_view text, bool signAllowed = true);

// text without leading and trailing blanks, tabs, carriage returns and line feeds.
std::string_view trimmed(std::string_view text);

// The same length and bytes.
bool isText(const td::StringExt* pValue, std::string_view text);

// How a child model's assignment names a symbol of its parent: base.name.
constexpr std::string_view parentPrefix = "base.";
inline bool namesParent(std::string_view name) { return name.starts_with(parentPrefix); }
} // namespace SL_NS
