// The RndGens section of an XML model: one named random generator per
// RndGen element, of the kind its type names, with its parameters checked
// as for model text.
#include <expr/RndGenManager.h>
#include <expr/SolverData.h>
#include <expr/StatsManager.h>
#include <math/RndGen.h>
#include <mu/NumberParser.h>
#include <sc/StringPool.h>
#include <xml/XmlModelReader.h>
#include <xml/XmlText.h>

#include <cfloat>

namespace SL_NS
{
namespace
{
// One attribute of a generator kind: the attribute name read from the RndGen element, and two
// messages for failItem whose @ receives the entry's name. Width has a null missing message. That
// message is reached only for indexes below nRequired, and width is never required.
struct GenParam
{
    const char* name;
    const char* missing; // the message when it is absent
    const char* wrong;   // the message when the generator cannot draw with it
};

// A kind: its type text, its parameters (the optional width last), the
// first parameter it cannot draw with (-1 for none) and its generator.
struct GenKind
{
    const char* type;
    GenParam params[3];
    // Attributes at indexes below nRequired must be present. Those from nRequired up to nParams,
    // only width here, may be left out.
    int nRequired;
    int nParams;
    // Returns the index into params of the parameter to blame, which picks its wrong message, or
    // -1 when the values pass. make is called only after -1, and the generator it allocates goes
    // to the manager.
    int (*wrongParam)(const double* v);
    rnd::Gen* (*make)(const double* v);
};

// The window of a Gauss or LogGauss, computed from the mean v[0] and the width v[2]. The check and
// the constructor both use these two helpers, so the bounds that were checked are the bounds that
// are built.
double lower(const double* v) { return rnd::windowLower(v[0], v[2]); }
double upper(const double* v) { return rnd::windowUpper(v[0], v[2]); }

// The first parameter at fault: each check is made with the parameters
// after the one tested at values that always pass.
template <typename TCheck>
int wrongOfWindow(const double* v, TCheck check)
{
    // A dev of 1.0 and an unbounded window isolate the mean: if the check fails here, the mean is
    // at fault.
    if (check(v[0], 1.0, -DBL_MAX, DBL_MAX))
        return 0;
    // The real dev, still with an unbounded window: a failure now is the dev's.
    if (check(v[0], v[1], -DBL_MAX, DBL_MAX))
        return 1;
    // Only the window is left to fail, so a failure is blamed on width (index 2). For example, a
    // good mean and dev with a width the check refuses gives 2.
    return check(v[0], v[1], lower(v), upper(v)) ? 2 : -1;
}

// Order matters here. kindOf stops at the first entry whose type matches, and reaches the integer
// Uniform only as &kind + 1. That entry must therefore stay directly after the real Uniform.
const GenKind s_kinds[] = {
    {"Expo",
     {{"lambda", "Missing lambda value in Exponential RndGen entry with name=@!",
       "Wrong lambda value in Exponential RndGen entry with name=@!"}},
     1,
     1,
     [](const double* v) { return rnd::PoissonExponential::check(v[0]) ? 0 : -1; },
     [](const double* v) -> rnd::Gen* { return new rnd::PoissonExponential(v[0]); }},
    {"Poisson",
     {{"lambda", "Missing lambda value in Poisson RndGen entry with name=@!",
       "Wrong lambda value in Poisson RndGen entry with name=@!"}},
     1,
     1,
     [](const double* v) { return rnd::Poisson::check(v[0]) ? 0 : -1; },
     [](const double* v) -> rnd::Gen* { return new rnd::Poisson(v[0]); }},
    {"Bernoulli",
     {{"probTrue", "Missing probTrue value in Bernoulli RndGen entry with name=@!",
       "Wrong probTrue value in Bernoulli RndGen entry with name=@!"}},
     1,
     1,
     [](const double* v) { return rnd::Bernoulli::check(v[0]) ? 0 : -1; },
     [](const double* v) -> rnd::Gen* { return new rnd::Bernoulli(v[0]); }},
    {"Gamma",
     {{"alpha", "Missing alpha value in Gamma RndGen entry with name=@!",
       "Wrong alpha value in Gamma RndGen entry with name=@!"},
      {"beta", "Missing beta value in Gamma RndGen entry with name=@!",
       "Wrong beta value in Gamma RndGen entry with name=@!"}},
     2,
     2,
     [](const double* v) {
         // Alpha is tested with beta at 1.0 first, so when both are bad the alpha message is the
         // one reported.
         return rnd::PoissonGamma::check(v[0], 1.0) ? 0 : rnd::PoissonGamma::check(v[0], v[1]) ? 1 : -1;
     },
     [](const double* v) -> rnd::Gen* { return new rnd::PoissonGamma(v[0], v[1]); }},
    {"Uniform",
     {{"min", "Missing min value in Uniform real RndGen entry with name=@!",
       "Wrong min value in Uniform real RndGen entry with name=@!"},
      {"max", "Missing max value in Uniform real RndGen entry with name=@!",
       "Wrong max value in Uniform real RndGen entry with name=@!"}},
     2,
     2,
     [](const double* v) { return rnd::Uniform::check(v[0], v[0])   ? 0
                                  : rnd::Uniform::check(v[0], v[1]) ? 1
                                                                    : -1; },
     [](const double* v) -> rnd::Gen* { return new rnd::Uniform(v[0], v[1]); }},
    // The integer uniform kind: a Uniform whose real is not true.
    {"Uniform",
     {{"min", "Missing min value in Uniform int RndGen entry with name=@!",
       "Wrong min value in Uniform int RndGen entry with name=@!"},
      {"max", "Missing max value in Uniform int RndGen entry with name=@!",
       "Wrong max value in Uniform int RndGen entry with name=@!"}},
     2,
     2,
     [](const double* v) { return rnd::UniformInt::check(rnd::toIntBound(v[0]), rnd::toIntBound(v[1])) ? 1 : -1; },
     [](const double* v) -> rnd::Gen* { return new rnd::UniformInt(rnd::toIntBound(v[0]), rnd::toIntBound(v[1])); }},
    {"Gauss",
     {{"mean", "Missing mean value in Gauss RndGen entry with name=@!",
       "Wrong mean value in Gauss RndGen entry with name=@!"},
      {"dev", "Missing dev value in Gauss RndGen entry with name=@!",
       "Wrong dev value in Gauss RndGen entry with name=@!"},
      {"width", nullptr, "Wrong width value in Gauss RndGen entry with name=@!"}},
     2,
     3,
     [](const double* v) { return wrongOfWindow(v, rnd::Gauss::check); },
     [](const double* v) -> rnd::Gen* { return new rnd::Gauss(v[0], v[1], lower(v), upper(v)); }},
    {"LogGauss",
     {{"mean", "Missing mean value in LogGauss RndGen entry with name=@!",
       "Wrong mean value in LogGauss RndGen entry with name=@!"},
      {"dev", "Missing dev value in Gauss LogGauss entry with name=@!",
       "Wrong dev value in LogGauss RndGen entry with name=@!"},
      {"width", nullptr, "Wrong width value in LogGauss RndGen entry with name=@!"}},
     2,
     3,
     [](const double* v) { return wrongOfWindow(v, rnd::LogGauss::check); },
     [](const double* v) -> rnd::Gen* { return new rnd::LogGauss(v[0], v[1], lower(v), upper(v)); }},
    {"ChiSqr",
     {{"k", "Missing k value in ChiSquared RndGen entry with name=@!",
       "Wrong k value in ChiSquared RndGen entry with name=@!"}},
     1,
     1,
     [](const double* v) { return rnd::ChiSquared::check(v[0]) ? 0 : -1; },
     [](const double* v) -> rnd::Gen* { return new rnd::ChiSquared(v[0]); }},
    {"Student",
     {{"n", "Missing n value in ChiSquared RndGen entry with name=@!",
       "Wrong n value in Student RndGen entry with name=@!"}},
     1,
     1,
     [](const double* v) { return rnd::Student::check(v[0]) ? 0 : -1; },
     [](const double* v) -> rnd::Gen* { return new rnd::Student(v[0]); }},
};

// The kind of a type text; a Uniform is the integer kind unless real.
const GenKind* kindOf(const td::StringExt& type, bool real)
{
    // Matches are by exact type text. Two entries share "Uniform", and only the first of them is
    // ever matched.
    for (const GenKind& kind : s_kinds)
    {
        if (!isText(&type, kind.type))
            continue;
        // Example: type "Uniform" with real false gives the integer entry. "Gauss" gives the Gauss
        // entry whatever real holds.
        const bool integer = isText(&type, "Uniform") && !real;
        return integer ? &kind + 1 : &kind;
    }
    // An unknown type text; the caller reports it along with the entry's name.
    return nullptr;
}
} // namespace

template <typename TNode>
bool XmlModelReader::parseRndGenerators(const TNode& model)
{
    // The first RndGen child; ++it walks its siblings. A model without RndGen entries reads as
    // having no generators.
    const TNode gen = model.getChildNode("RndGens").getChildNode("RndGen");
    if (gen.isEnd())
        return true;
    // Set for the whole section. It is reset to Other at the end only after every entry has been
    // read and added.
    _pSolverData->location = SolutionLocation::RndGens;
    RndGenManager& gens = *_pSolverData->pRndGens;
    gens.reserve(gen.getCounter());
    // The entry's position, given to each failure of that entry.
    unsigned i = 0;
    for (TNode it = gen; !it.isEnd(); ++it, ++i)
    {
        const td::StringExt* pName = it.getAttribValueStrPtr("name");
        if (!pName)
            return failItem(i, "Missing name in RndGen entry!");
        // On a refused name, failedItem is given only the entry index and no text of its own.
        if (!declarableName(*pName))
            return failedItem(i);
        // find returns the index of an earlier generator of this name, or a negative value.
        // Example: for the names a, b, a, the third entry fails with first=0.
        if (const int first = gens.find(pName->c_str()); first >= 0)
            return failItem(i, "RndGen entry with name=@ defined twice. First position=@!", *pName, first);
        // An expression reads the generator, never the statistic.
        if (_pSolverData->pStats && _pSolverData->pStats->find(pName->c_str()) >= 0)
            return failItem(i, "The random generator @ has the name of a statistic [@ML.DistDDInDists]", *pName);
        const td::StringExt* pType = it.getAttribValueStrPtr("type");
        if (!pType)
            return failItem(i, "Missing type in RndGen entry!");
        // Real is the default, so a Uniform without a real attribute is the real kind. The flag is
        // read only for Uniform.
        bool real = true;
        if (isText(pType, "Uniform") && !readFlag(it, "real", real))
            return failedItem(i);
        const GenKind* pKind = kindOf(*pType, real);
        if (!pKind)
            return failItem(i, "Unnown type=@ in RndGen with name=@!", *pType, *pName);
        // Three slots fit the most parameters any kind has.
        double values[3] = {0, 0, 0};
        for (int p = 0; p < pKind->nParams; ++p)
        {
            const GenParam& param = pKind->params[p];
            const td::StringExt* pValue = it.getAttribValueStrPtr(param.name);
            // Only required attributes fail as missing. An absent optional one still goes to
            // numberOf.
            if (!pValue && p < pKind->nRequired)
                return failItem(i, param.missing, *pName);
            // 2 = 3 or 2 and a line more is no number the generator draws with.
            if (!numberOf(pValue, values[p]))
                return failItem(i, param.wrong, *pName);
        }
        // Each value has been read as a number before they are checked together. The returned
        // index picks which parameter's message is reported.
        if (const int wrong = pKind->wrongParam(values); wrong >= 0)
            return failItem(i, pKind->params[wrong].wrong, *pName);
        // The name is new: the manager takes the generator.
        gens.addGen(pName, pKind->make(values));
    }
    // Reached only when every entry was added.
    _pSolverData->location = SolutionLocation::Other;
    return true;
}

// Runs once variable and parameter symbols are known. A generator's name must not also be a
// symbol, since expressions would resolve the symbol.
bool XmlModelReader::checkGeneratorNames()
{
    // A null manager ends the loop at once, and the method returns true.
    const RndGenManager* pGens = _pSolverData->pRndGens;
    for (std::size_t i = 0; pGens && i < pGens->size(); ++i)
    {
        // Expressions read a symbol of the name, never the generator.
        const td::String& name = pGens->name(i);
        // A symbol index below _nVars is a variable; any other is a parameter.
        const int symbol = findSymbol(name.c_str());
        if (symbol < 0)
            continue;
        // The location is set only on failure, so the message is placed in RndGens at generator i.
        _pSolverData->location = SolutionLocation::RndGens;
        return failItem(unsigned(i),
                        symbol < _nVars ? "The random generator @ has the name of a variable [@ML.DistDDInVars]"
                                        : "The random generator @ has the name of a parameter [@ML.DistDDInPars]",
                        name);
    }
    return true;
}

// The template is defined in this file, so each node type the reader uses is instantiated here.
template bool XmlModelReader::parseRndGenerators(const XmlFileNode&);
template bool XmlModelReader::parseRndGenerators(const XmlTextNode&);
} // namespace SL_NS
