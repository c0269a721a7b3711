/*
 * Answers queries about a tokenized model: header parameters read from a variant vector the model
 * holds by reference, per-group counts and line iterators for the main model and the sub-model,
 * and the block structure of expressions. getGroupIterator hands out iterators that point into the
 * model's line, token and attribute lists, and getExpressionType, countChildren, countSwitchCases
 * and countOutSymbols walk lines with such iterators. Structure errors go through reportKey, which
 * writes only when a log was given, and the counters then return 0.
 */
#include <algorithm>
#include <sc/TokenizedModel.h>
#include <sc/Naming.h>
#include <sc/SCLib.h>

namespace sc
{

namespace
{
// The value of a header parameter; null for no such parameter and for one
// past the end of the header vector, which the host owns.
const td::Variant* headerValue(const cnt::SafeFullVector<td::Variant>& header, HeaderParam param)
{
    const auto pos = static_cast<unsigned>(param);
    return pos < NumberOfHeaderParams && pos < header.size() ? &header[pos] : nullptr;
}

// The line declares a symbol of this kind and marks it as an output.
bool declaresOutput(const TokenizedModel::iterator& it, Token declared)
{
    bool out = false;
    // A line whose out attribute cannot be read does not count, since out starts false.
    return it.getLine().nTokens > 0 && it.getToken(0).code == declared && it.getAttribValue(AttribID::out, out) && out;
}

// 1 and the value when the parameter holds the type, -1 (nothing written)
// when it holds another, 0 for no parameter.
template <typename T>
int readHeaderValue(const cnt::SafeFullVector<td::Variant>& header, HeaderParam param, td::_tDataType type, T& val)
{
    const td::Variant* pValue = headerValue(header, param);
    if (!pValue)
        return 0;
    // A type mismatch leaves val untouched, so a caller may preload a default, as getReportingType
    // does.
    if (pValue->getType() != type)
        return -1;
    pValue->getValue(val);
    return 1;
}
} // namespace

TokenizedModel::TokenizedModel(ILog* pLog, cnt::SafeFullVector<td::Variant>& header, TranslateFn translate,
                               Naming& naming, std::uint16_t namingIndex)
    : _headerValues(header)
    , _translate(translate)
    , _naming(naming)
    , _pLog(pLog)
    , _namingIndex(namingIndex)
{
    for (int level = 0; level < 2; ++level)
        _deltaTimeParam[level] = _timeParam[level] = -1;
    // Asked before a load, the header queries answer as after a failed one.
    clearHeader();
}

TokenizedModel::~TokenizedModel() = default;

std::uint32_t TokenizedModel::getNumberOfExpressions(Group group, ModelLevel level) const
{
    return getGroupCounts(group, level).nExpressions;
}

const _CP& TokenizedModel::getGroupCounts(Group group, ModelLevel level) const
{
    // An out-of-range group answers with one shared default record instead of indexing past the
    // arrays.
    static const _CP s_noGroup;
    const auto pos = static_cast<unsigned>(group);
    if (pos >= NumberOfGroups)
        return s_noGroup;
    return isMain(level) ? _mainGroups[pos] : _subGroups[pos];
}

TokenizedModel::iterator TokenizedModel::getGroupIterator(Group group, ModelLevel level) const
{
    const _CP& cp = getGroupCounts(group, level);
    const Lines& lines = getLines(level);
    iterator it;
    it._pLines = &lines;
    it._pTokens = &_expressionTokens;
    it._pAttribs = &_attribTokens;
    // An empty group keeps the iterator's own starting positions; the list pointers are set
    // regardless.
    if (cp.nLines == 0)
        return it;
    it._current = cp.headingLine + 1;
    it._end = cp.headingLine + cp.nLines + 1;
    return it;
}

ExpressionType TokenizedModel::getExpressionType(const iterator& it, std::uint16_t) const
{
    if (!it.isValid() || it.getLine().nTokens == 0)
        return ExpressionType::None;
    const _TokV& first = it.getToken(0);
    // Only a reserved word in first place makes a structured line; reserved words not listed
    // below, such as Case, map to None.
    if (first.code != Token::Reserved)
        return ExpressionType::Plain;
    switch (static_cast<ReservedID>(first.id))
    {
    case ReservedID::Repeat: return ExpressionType::Repeat;
    case ReservedID::Group: return ExpressionType::Group;
    case ReservedID::If: return ExpressionType::If;
    case ReservedID::Else: return ExpressionType::Else;
    case ReservedID::Switch: return ExpressionType::Switch;
    case ReservedID::End: return ExpressionType::End;
    default: return ExpressionType::None;
    }
}

// Block-structure errors: at the offending line's first token (column 1 for
// a line without one); the count is 0.
std::uint32_t TokenizedModel::structureError(const char* key, const _tl& line) const
{
    reportKey(key, line.line, firstColumnOf(line));
    return 0;
}

// Direct children of the block opened at the iterator's line; 0 on error.
std::uint32_t TokenizedModel::countChildren(const iterator& it, std::uint16_t, Group group, ExpressionType type) const
{
    // depth counts blocks opened inside the one being counted; only lines at depth 0 are its
    // direct children.
    int depth = 0;
    std::uint32_t count = 0;
    for (iterator next = it; (++next).isValid();)
    {
        const _tl& line = next.getLine();
        const _TokV* pFirst = firstTokenOf(line);
        if (!pFirst)
            return structureError("@CE.NoTokensInExpr", line);
        const _TokV& first = *pFirst;
        if (first.code != Token::Reserved)
        {
            count += depth == 0;
            continue;
        }
        const auto id = static_cast<ReservedID>(first.id);
        // A nested block counts once, at its opening line, and its inner lines are passed over by
        // depth. Example: for an If block of a=1, if, b=2, end, else, a counts 1, the inner if
        // counts 2, b adds nothing, its end brings depth back to 0, and else returns 2.
        if (opensBlock(id))
        {
            count += depth == 0;
            ++depth;
            continue;
        }
        switch (id)
        {
        // End at depth 0 closes the counted block; deeper, it closes a nested one.
        case ReservedID::End:
            if (depth == 0)
                return count;
            --depth;
            break;
        case ReservedID::Else:
            // An Else at depth 0 ends the first branch of an If; after any other block type it is
            // an error.
            if (depth > 0)
                break;
            if (type == ExpressionType::If)
                return count;
            return structureError("@CE.ElseWoEnd", line);
        // A Case or Default at depth 0 starts the next branch, so counting stops there.
        case ReservedID::Case:
        case ReservedID::Default:
            if (depth == 0)
                return count;
            break;
        case ReservedID::Repeat:
            if (group != Group::Repeats)
                return structureError("@CE.RepeatWrongPos", line);
            count += depth == 0;
            break;
        default: return structureError("@CE.EqStartWReservedKW", line);
        }
    }
    // Lines running out before a closing End give 0, with nothing reported.
    return 0;
}

std::uint32_t TokenizedModel::countSwitchCases(const iterator& it, std::uint16_t, Group group, bool& hasDefault) const
{
    hasDefault = false;
    std::uint32_t count = 0;
    int depth = 0; // blocks opened inside a case
    for (iterator next = it; (++next).isValid();)
    {
        const _tl& line = next.getLine();
        const _TokV* pFirst = firstTokenOf(line);
        if (!pFirst)
            return structureError("@CE.NoTokensInExpr", line);
        const _TokV& first = *pFirst;
        // Lines that do not begin with a reserved word belong to a case body; only labels are
        // counted.
        if (first.code != Token::Reserved)
            continue;
        const auto id = static_cast<ReservedID>(first.id);
        if (opensBlock(id))
        {
            ++depth;
            continue;
        }
        // Inside a nested block only End matters, closing one level; Else, Case and Default there
        // belong to the nested block.
        if (depth > 0)
        {
            depth -= id == ReservedID::End;
            continue;
        }
        switch (id)
        {
        case ReservedID::Case:
        case ReservedID::Default:
        {
            const bool isDefault = id == ReservedID::Default;
            // Default must come last: a Case after it, or a second Default, is an error. Example:
            // case, case, default, end returns 3 with hasDefault true.
            if (hasDefault)
                return structureError(isDefault ? "@CE.DblDefaultInCase" : "@CE.CaseAfterDefault", line);
            hasDefault = isDefault;
            ++count;
            break;
        }
        case ReservedID::End: return count;
        case ReservedID::Repeat:
            if (group != Group::Repeats)
                return structureError("@CE.RepeatWrongPos", line);
            break;
        default: return structureError("@CE.EqStartWReservedKW", line);
        }
    }
    // No End before the lines run out gives 0, with nothing reported.
    return 0;
}

void TokenizedModel::countOutSymbols()
{
    // Only the main level is counted, and the totals come from the naming, not from the group's
    // lines.
    _nVars = _naming.getNumberOfVars(ModelLevel::Main);
    _nParams = _naming.getNumberOfParams(ModelLevel::Main);
    // A line counts when it declares a symbol of the group's kind; a name
    // declared twice is one symbol, hence the cap.
    auto countOut = [this](Group group, Token declared, std::uint32_t all) -> std::uint32_t {
        iterator it = getGroupIterator(group, ModelLevel::Main);
        if (!it.isValid())
            return 0;
        iterator heading = it;
        // heading is moved back one line, onto the group heading, to read its out attribute.
        heading._current = it._current - 1;
        bool out = false;
        // out set on the heading makes every symbol of the group an output.
        if (heading.getAttribValue(AttribID::out, out) && out)
            return all;
        std::uint32_t n = 0;
        for (; it.isValid(); ++it)
            n += declaresOutput(it, declared);
        return std::min(n, all);
    };
    _nOutVars = countOut(Group::Vars, Token::Var, _nVars);
    _nOutParams = countOut(Group::Params, Token::Param, _nParams);
}

bool TokenizedModel::hasRepetitions() const
{
    // Only the main level's Repeats group is checked.
    return _mainGroups[static_cast<unsigned>(Group::Repeats)].nExpressions > 0;
}

bool TokenizedModel::getHeaderVariantValue(HeaderParam param, td::Variant& val) const
{
    const td::Variant* pValue = headerValue(_headerValues, param);
    if (!pValue)
        return false;
    val = *pValue;
    return true;
}

int TokenizedModel::getHeaderParamValue(HeaderParam param, double& val) const
{
    return readHeaderValue(_headerValues, param, td::real8, val);
}

int TokenizedModel::getHeaderParamValue(HeaderParam param, int& val) const
{
    return readHeaderValue(_headerValues, param, td::int4, val);
}

bool TokenizedModel::isHeaderParamStated(HeaderParam param) const
{
    // Bit n of _statedHeaderParams marks parameter n as stated, so parameter 3 is stated when the
    // value 8 is set; the bound keeps the shift within the parameter count.
    return static_cast<unsigned>(param) < NumberOfHeaderParams &&
           (_statedHeaderParams >> static_cast<unsigned>(param)) & 1u;
}

td::String TokenizedModel::getHeaderParamString(HeaderParam param) const
{
    td::String text;
    const td::Variant* pValue = headerValue(_headerValues, param);
    // An absent parameter, or one holding a type other than string8, gives an empty string.
    if (pValue && pValue->getType() == td::string8)
        pValue->getValue(text);
    return text;
}

std::uint8_t TokenizedModel::getReportingType() const
{
    // A value of another kind, which only a host can put there, reads as
    // the default.
    int report = 0;
    HeaderDefaultValues[static_cast<unsigned>(HeaderParam::report)].getValue(report);
    getHeaderParamValue(HeaderParam::report, report);
    // The value keeps only its low eight bits: 258 becomes 2.
    return static_cast<std::uint8_t>(report);
}

void TokenizedModel::populateOutVars(td::INT4*) const {}

void TokenizedModel::populateOutParams(td::INT4*, td::INT4) const {}

void TokenizedModel::populateOutSymbols(cnt::SafeFullVector<SymbolInfo>&, td::UINT4) const {}

void TokenizedModel::addLogEntry(const ILog::LE& entry, ILog::Type type) const
{
    // Without a log, entries are dropped.
    if (_pLog)
        _pLog->add(entry, type);
}

void TokenizedModel::reportKey(const char* key, std::uint32_t line, std::uint32_t column) const
{
    // addKey turns the key into a message with the stored translate function and logs it as an
    // error at the given line and column; without a log nothing is written.
    if (_pLog)
        addKey(*_pLog, _translate, key, line, column, ILog::Type::Error);
}

} // namespace sc
