// How the attributes of an XML model that hold expressions and numbers are
// taken in: an expression as a line of model text would be, a number whole.
#include <expr/SolverData.h>
#include <mu/NumberParser.h>
#include <xml/XmlModelReader.h>
#include <xml/XmlText.h>

namespace SL_NS
{
const char* XmlModelReader::expressionOf(const td::StringExt& attribute, sc::ExpressionRole role)
{
    const sc::ExpressionCheck check =
        sc::checkExpressionText(std::string_view(attribute.c_str(), attribute.length()), role, _checkedText);
    if (!check.fault)
        return attribute.c_str();
    // The key leads to the sentence that model text gets for the same fault.
    if (check.fault->key)
        fail("@ [@], column @: @", check.fault->text, check.fault->key, check.column, attribute);
    else
        fail("@, column @: @", check.fault->text, check.column, attribute);
    return nullptr;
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
} // namespace SL_NS
