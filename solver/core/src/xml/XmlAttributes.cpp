// How the attributes of an XML model that hold expressions, names and
// numbers are taken in: an expression as a line of model text would be, a
// name as a model-text declaration would hold it, a number whole.
#include <compile/CompileTarget.h>
#include <expr/SolverData.h>
#include <mu/NumberParser.h>
#include <sc/IterationLimit.h>
#include <sc/NameRule.h>
#include <sc/Precision.h>
#include <xml/XmlModelReader.h>
#include <xml/XmlText.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace SL_NS
{
const char* XmlModelReader::expressionOf(const td::StringExt& attribute, sc::ExpressionRole role)
{
    const sc::ExpressionCheck check =
        sc::checkExpressionText(std::string_view(attribute.c_str(), attribute.length()), role, _checkedText);
    if (!check.fault)
        return attribute.c_str();
    failChecked(check, attribute);
    return nullptr;
}

bool XmlModelReader::explainUnknownWord(const char* word, const char* rest)
{
    if (_readingCondition && std::strcmp(word, "then") == 0)
    {
        fail("A condition takes no then: its branch is the Then element [@]", "@ML.ThenInIf");
        return true;
    }
    // base. names the parent's symbol that an assignment sets; an
    // expression of a child reads its own symbols.
    const std::string_view base = parentPrefix.substr(0, parentPrefix.size() - 1);
    if (!solver()._parentSolver || *rest != '.' || word != base)
        return false;
    const char* name = rest + 1;
    std::size_t n = 0;
    while (name[n] && (std::isalnum(static_cast<unsigned char>(name[n])) || name[n] == '_'))
        ++n;
    const std::string symbol(name, n);
    if (isSharedParam(symbol.c_str()))
        fail("Write @ for base.@: a child reads its parent's parameters under their own names, and base. "
             "begins only the target of an assignment, which sets the parent's symbol (base.@ = ...)",
             symbol.c_str(), symbol.c_str(), symbol.c_str());
    else
        fail("A child reads none of its parent's variables (base.@): base. begins only the target of an "
             "assignment, which sets the parent's symbol (base.@ = ...); a child reads its parent's "
             "parameters under their own names",
             symbol.c_str(), symbol.c_str());
    return true;
}

template <typename TText>
bool XmlModelReader::failChecked(const sc::ExpressionCheck& check, const TText& text)
{
    const sc::ExpressionFault& fault = *check.fault;
    // The key leads to the sentence that model text gets for the same fault.
    if (!fault.key)
        return fail("@, column @: @", fault.text, check.column, text);
    if (check.argument)
        return fail("@ (@) [@], column @: @", fault.text, check.argument, fault.key, check.column, text);
    return fail("@ [@], column @: @", fault.text, fault.key, check.column, text);
}

template <typename TText>
bool XmlModelReader::declarableName(const TText& name)
{
    const sc::ExpressionCheck check =
        sc::checkDeclaredName(std::string_view(name.c_str(), name.length()), isComplexBuild);
    return !check.fault || failChecked(check, name);
}

bool XmlModelReader::numberOf(const td::StringExt* pAttribute, double& value)
{
    const std::string_view text = pAttribute ? std::string_view(pAttribute->c_str(), pAttribute->length()) : "";
    if (trimmed(text).empty())
        return true;
    if (!isNumber(text))
        return false;
    value = mu::toDouble(pAttribute->c_str());
    return true;
}

bool XmlModelReader::readPrecision(const td::StringExt* pEps, double& eps, bool readsEps)
{
    eps = 0;
    if (!numberOf(pEps, eps))
        return false;
    if (!pEps || trimmed(std::string_view(pEps->c_str(), pEps->length())).empty())
        return true;
    // XML has no lines: the warning names no position.
    if (const char* key = sc::precisionWarning(eps, readsEps))
        translateAndAddLog(key, 0, 0, sc::ILog::Type::Warning);
    if (!(eps > 0))
        eps = 0;
    return true;
}

bool XmlModelReader::readIterationLimit(const td::StringExt* pMaxIter, const std::string& whose, int& limit)
{
    // Stays NaN when absent or blank: a number's text never reads NaN.
    double value = std::nan("");
    if (!numberOf(pMaxIter, value))
        return fail("The maxIter of @ is not a whole number: @ [@ML.AttribValueKind]", whose.c_str(), *pMaxIter);
    if (std::isnan(value))
        return true;
    // A fraction is cut off, as on a Model line.
    value = std::trunc(value);
    if (const char* key = sc::iterationLimitFault(value))
        return fail("The maxIter of @ is outside 0 to @, the limits a solver holds: @ [@]", whose.c_str(),
                    sc::maxIterationLimit, *pMaxIter, key);
    limit = int(value);
    return true;
}

template bool XmlModelReader::declarableName(const td::String&);
template bool XmlModelReader::declarableName(const td::StringExt&);
} // namespace SL_NS
