#pragma once
// The domain of a sub-model, shared by the model text's loader and the XML
// model reader.
#include <sc/ModelRecords.h>

namespace sc
{
// A sub-model (an XML child model) is compiled in its main model's domain:
// one whose model line names the other domain would be solved in the main
// one unseen (z^2 = -4 as a real model, which fails at its iteration
// limit). The key that refuses it; null when the domains agree.
constexpr const char* subModelDomainFault(Domain main, Domain sub)
{
    return main != sub ? "@ML.SubModelDomain" : nullptr;
}
} // namespace sc
