#pragma once
// Where a row of residuals comes from, for the messages that name it: the
// group of its equation, the equation's number in the group (from 1) and
// its line in the text (0 from XML). The rows of one differential equation
// or transfer function share its origin.
#include <expr/Build.h>
#include <sc/Vocabulary.h>

#include <cstdint>

namespace SL_NS
{
struct RowOrigin
{
    std::uint32_t line = 0;
    std::uint32_t number = 0;
    sc::Group group = sc::Group::NLEs;
};
} // namespace SL_NS
