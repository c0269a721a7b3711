// How the attributes of an XML model that hold expressions, names, numbers
// and flags are taken in: an expression as a line of model text would be, a
// name as a model-text declaration would hold it, a number whole, a flag as
// model text reads a flag's value.
#include <compile/CompileTarget.h>
#include <expr/SolverData.h>
#include <mu/NumberParser.h>
#include <sc/FlagRule.h>
#include <sc/IterationLimit.h>
#include <sc/NameRule.h>
#include <sc/Precision.h>
#include <xml/XmlModelReader.h>
#include <xml/XmlText.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace SL_NS
{
std::optional<std::string_view> XmlModelReader::expressionOf(const td::StringExt& attribute, sc::ExpressionRole role)
{
    const std::string_view text(attribute.c_str(), attribute.length());
    const sc::ExpressionCheck check = sc::checkExpressionText(text, role, _checkedText);
    if (!check.fault)
        return text.substr(0, check.end);
    failChecked(check, attribute);
    return std::nullopt;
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
    if (const char* argument = check.argumentText())
        return fail("@ (@) [@], column @: @", fault.text, argument, fault.key, check.column, text);
    return fail("@ [@], column @: @", fault.text, fault.key, check.column, text);
}

template <typename TText>
bool XmlModelReader::declarableName(const TText& name)
{
    const sc::ExpressionCheck check =
        sc::checkSymbolName(std::string_view(name.c_str(), name.length()), isComplexBuild);
    return !check.fault || failChecked(check, name);
}

template <typename TText>
bool XmlModelReader::declarableModelName(const TText& name)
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

template <typename TNode>
bool XmlModelReader::readFlag(const TNode& element, const char* attribute, bool& on)
{
    const td::StringExt* pValue = element.getAttribValueStrPtr(attribute);
    if (!pValue)
        return true;
    const std::string_view value(pValue->c_str(), pValue->length());
    // Documents written before flags were checked say True and False too.
    if (value == "True" || value == "False")
    {
        on = value == "True";
        return true;
    }
    const std::optional<bool> flag = sc::flagValue(value);
    if (!flag)
        return fail("The flag @ of @ is true or false, or a number that is 0 for false, not \"@\" "
                    "[@ML.AttribValueKind]",
                    attribute, *element->pName->pStr, *pValue);
    on = *flag;
    return true;
}

template bool XmlModelReader::readFlag(const XmlFileNode&, const char*, bool&);
template bool XmlModelReader::readFlag(const XmlTextNode&, const char*, bool&);
template bool XmlModelReader::declarableName(const td::String&);
template bool XmlModelReader::declarableName(const td::StringExt&);
template bool XmlModelReader::declarableModelName(const td::StringExt&);
} // namespace SL_NS
