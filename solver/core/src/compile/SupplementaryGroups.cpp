// The assignment groups a solver runs at fixed moments (ReInit, PreProc,
// IterPostP, BasePostP, PostProc, Repeats): every line becomes an evaluator
// that stores an expression into a variable, a parameter or a symbol of the
// parent model, or an if or switch over such lines, or a statistics feed.
#include <compile/CompileTarget.h>
#include <compile/RPNDerivParser.h>
#include <expr/ExpressionPools.h>
#include <expr/SolverData.h>
#include <sc/SCLib.h>

namespace SL_NS
{
namespace
{
using ET = sc::ExpressionType;
using C = sc::Token;

// The code is checked as well as the id, because id means something else for tokens that are not
// reserved words.
bool isReserved(const sc::_TokV& tok, sc::ReservedID id)
{
    return tok.code == C::Reserved && tok.id == std::uint32_t(id);
}

// The operator tokens form one run of the enum from Plus to NotEqual; getAssignmentType takes the
// first token in that range as the line's operator.
bool isOperatorCode(C code) { return code >= C::Plus && code <= C::NotEqual; }
} // namespace

bool RPNDerivParser::readSignal(const ModelIterator& it, const char* unknownKey, const Position& at,
                                sc::ISignal::Type& signal)
{
    // Set before any return, so a line with no signal attribute yields None and success.
    signal = sc::ISignal::Type::None;
    const td::StringExt* pName = it.getAttribValueStrPtr(sc::AttribID::signal);
    if (!pName)
        return true;
    signal = sc::getSignalType(pName);
    // An unknown signal name is logged under the caller's key, which tells if, else and case
    // apart.
    if (signal == sc::ISignal::Type::None)
    {
        logAt(unknownKey, at);
        return false;
    }
    // A signal asks for the step to be solved again from where the group
    // left it, which an explicit step never is.
    if (_pSolverData->modelKind == 1)
    {
        logAt("@SC.SignalInODE", at);
        return false;
    }
    return true;
}

bool RPNDerivParser::parseSupplementaryGroup(sc::SupplementaryGroup g, sc::ModelLevel level)
{
    // g picks both the model group through this table and the evaluator vector below by position.
    const sc::Group group = sc::SupplementaryGroup2Group[std::size_t(g)];
    const unsigned nLines = _pModel->getNumberOfExpressions(group, level);
    if (nLines == 0)
        return true;
    CompileTarget& s = solver();
    // Listed in the order of the values of g; the sixth position holds no vector.
    EvaluatorVect* groups[] = {&s._reInit,   &s._preProc, &s._iterPostP, &s._basePostP,
                               &s._postProc, nullptr,     &s._repeats};
    EvaluatorVect& target = *groups[std::size_t(g)];
    ModelIterator it = _pModel->getGroupIterator(group, level);
    if (g == sc::SupplementaryGroup::IterPostP || g == sc::SupplementaryGroup::BasePostP)
    {
        ModelIterator heading = it;
        // The heading line sits just before the group's first expression; the position of the
        // error and the alwaysOn attribute are read there.
        --heading._current;
        // An explicit step has no iterations and no passes to run them after.
        if (_pSolverData->modelKind == 1)
        {
            const Position at = positionOf(heading);
            translateAndAddLog("@SC.GroupNotInODE", at.line, at.column, sc::ILog::Type::Error,
                               sc::GroupNames[std::size_t(group)]);
            return false;
        }
        double alwaysOn = 0;
        // Any nonzero alwaysOn sets the matching flag to 1; zero or no attribute leaves the flag
        // as it was.
        if (heading.getAttribValue(sc::AttribID::alwaysOn, alwaysOn) && alwaysOn != 0)
            (g == sc::SupplementaryGroup::IterPostP ? _pSolverData->iterPostPAlwaysOn
                                                    : _pSolverData->basePostPAlwaysOn) = 1;
    }
    target.reserve(nLines);
    target.setSolver(&s);
    // Besides the step here, parseAssignmentEq moves it over the body of an if or switch, so each
    // pass starts on the line after the previous statement's last.
    for (unsigned k = 0; k < nLines; ++k, ++it)
    {
        if (!it.isValid())
        {
            // A group that runs out before nLines lines is reported with no position.
            translateAndAddLog("@SC.PrematureEnd", 0, 0, sc::ILog::Type::Error);
            return false;
        }
        Evaluator* e = _pSolverData->pPools->evaluators.getEntry();
        const ET result = parseAssignmentEq(it, 0, e, group, 0);
        if (result == ET::None)
            return false;
        // A bare Repeat line adds a null entry, which keeps its place among the group's
        // evaluators.
        target.addEvaluator(result == ET::Repeat ? nullptr : e);
    }
    return true;
}

unsigned RPNDerivParser::inlineArrow(const ModelIterator& it)
{
    // The search starts at token 1, so 0 can mean that there is no arrow.
    for (unsigned k = 1; k < it.getLine().nTokens; ++k)
        if (it.getToken(k).code == C::RightArrow)
            return k;
    return 0;
}

char RPNDerivParser::getAssignmentType(const ModelIterator& it, unsigned first, unsigned& pos) const
{
    const sc::_tl& line = it.getLine();
    // Repeat as the only token from first on.
    if (line.nTokens == first + 1 && isReserved(it.getToken(first), sc::ReservedID::Repeat))
        return '#';
    // Only the first operator token decides: "p += q * 2" is '+' whatever follows. An operator
    // that assigns nothing, such as ==, gives 0 but still sets pos, so the fault message can point
    // at it.
    for (unsigned k = first; k < line.nTokens; ++k)
    {
        const C code = it.getToken(k).code;
        if (!isOperatorCode(code))
            continue;
        pos = k + 1;
        switch (code)
        {
        case C::MultAssign: return '*';
        case C::DivAssign: return '/';
        case C::PlusAssign: return '+';
        case C::MinusAssign: return '-';
        case C::PowerAssign: return '^';
        case C::ShiftLeft: return '<';
        // The arrow is reported apart from the other operators; parseAssignmentEq rejects it
        // outside a case line.
        case C::RightArrow: return 'r';
        case C::Assign: return '=';
        default: return 0;
        }
    }
    return 0;
}

// A line of an assignment group whose first operator (the token before
// afterOp, 0 when it has none) assigns nothing: "p == 3" compares, and
// "-p = 3" has no name to assign to.
void RPNDerivParser::logAssignmentFault(const ModelIterator& it, unsigned first, unsigned afterOp)
{
    const sc::_TokV& target = it.getToken(first);
    // The target is checked first, so a line that starts with no name is reported as such even
    // when its operator is wrong as well.
    if (target.code != C::Var && target.code != C::Param)
        logAt("@SC.AssignTargetNotName", it, first);
    else if (afterOp > 0 && it.getToken(afterOp - 1).code == C::Equal)
        logAt("@SC.EqualInAssignment", it, afterOp - 1);
    else
        logAt("@SC.WrongAssignmentType", it, first);
}

int RPNDerivParser::parseAssignmentVariable(const ModelIterator& it, unsigned first, unsigned char& fromParent)
{
    const sc::_TokV& tok = it.getToken(first);
    // fromParent is set before the type check, so the caller sees it even on -1.
    fromParent = tok.isFromMainModel();
    if (tok.code != C::Var && tok.code != C::Param)
        return -1;
    if (!fromParent)
        return tok.code == C::Var ? variableIndexOf(int(tok.id)) : _nVars + int(tok.id);
    const Workspace* pParent = solver()._parentSolver;
    if (!pParent)
    {
        translateAndAddLog("@SC.NoParentSolver", it.getLine().line, tok.column, sc::ILog::Type::Error);
        // -2 is already logged here, unlike -1, which the caller logs as an unknown symbol.
        return -2;
    }
    // A parent variable or parameter: its index in the parent's array.
    if (tok.code == C::Param)
        return pParent->_nVars + int(tok.id);
    // The parent's parameters follow the parent's own _nVars.
    return parentVariableIndexOf(int(tok.id));
}

bool RPNDerivParser::compileExpression(const ModelIterator& it, unsigned first, unsigned end, Evaluator* e)
{
    // The token list is shared parser state; it is cleared so that only the tokens from first up
    // to end, which is excluded, go in.
    clearTokenList();
    sc::ExpressionType type;
    if (!createTokenList(_pModel->getExpressionTokens(), it, first, type, end))
        return false;
    ExpressionTree tree;
    bindTree(tree);
    // The tree is built as a plain expression whatever the line is; its postfix code goes into e.
    return tree.makeExpressionTree(&getTokenList(), ET::Plain) && tree.createPostFix(e);
}

bool RPNDerivParser::compileChildren(ModelIterator& it, unsigned n, Evaluator* pRun, sc::Group group, unsigned nesting)
{
    for (unsigned k = 0; k < n; ++k)
    {
        // Returns false with no message when the group ends before n children.
        if (it._current + 1 >= it._end)
            return false;
        // it starts on the block's head line and is moved before each child, so it ends on the
        // last line of the last child.
        ++it;
        const ET result = parseAssignmentEq(it, 0, &pRun[k], group, nesting);
        if (result == ET::None)
            return false;
        if (result == ET::Repeat)
            pRun[k].setVariableIndex(-1, Evaluator::AssignmentType::None);
    }
    return true;
}

sc::ExpressionType RPNDerivParser::parseAssignmentEq(ModelIterator& it, unsigned firstToken, Evaluator* e,
                                                     sc::Group group, unsigned nesting)
{
    const sc::_tl& line = it.getLine();
    // A firstToken past the end, for example an arrow last on a case line, leaves nothing to
    // parse.
    if (line.nTokens <= firstToken)
    {
        logAt("@SC.WrongAssignmentEq", it);
        return ET::None;
    }
    // Counted from firstToken, so a case body after an arrow is measured on its own part.
    const unsigned nTokens = line.nTokens - firstToken;
    const sc::_TokV& first = it.getToken(firstToken);
    const bool block = isReserved(first, sc::ReservedID::Switch) || isReserved(first, sc::ReservedID::If);
    // Each if or switch hands nesting + 1 to its children, which limits the blocks to
    // maxBlockNesting levels.
    if (block && nesting >= sc::TokenizedModel::maxBlockNesting)
    {
        logAt("@SC.IfNestedTooDeep", it, firstToken);
        return ET::None;
    }
    if (nTokens <= 2 && isReserved(first, sc::ReservedID::Switch))
        return parseAssignmentSwitch(it, e, group, nesting);
    // Any other line of two tokens or fewer is too short to assign; the only exception is Repeat
    // alone in the Repeats group.
    const bool bareRepeat = group == sc::Group::Repeats && nTokens == 1 && isReserved(first, sc::ReservedID::Repeat);
    if (nTokens <= 2 && !bareRepeat)
    {
        translateAndAddLog("@SC.WrongAssignmentEq", line.line, first.column, sc::ILog::Type::Error);
        return ET::None;
    }
    if (isReserved(first, sc::ReservedID::If))
        return parseAssignmentIf(it, e, group, nesting);

    unsigned pos = 0;
    const char op = getAssignmentType(it, firstToken, pos);
    if (op == '#')
        return ET::Repeat;
    // 'r' is an arrow at the head of a line that is not a case.
    if (op == 0 || op == 'r')
    {
        logAssignmentFault(it, firstToken, pos);
        return ET::None;
    }
    // The operator was the last token, as in "p =", so there is nothing to assign.
    if (pos >= line.nTokens)
    {
        logAt("@SC.IncAssignmentEq", it, pos - 1);
        return ET::None;
    }
    // p = q = 5 would assign q - 5 to p, s << x = 1 feed x - 1 to s.
    if (!acceptsSigns(it, pos - 1, sc::ExpressionRole::Assignment))
        return ET::None;
    // A statistics feed "s << x" has its own parser and needs no target index.
    if (op == '<')
    {
        return parseStatsAssignment(it, firstToken, e) < 0 ? ET::None : ET::Plain;
    }
    unsigned char fromParent = 0;
    const int target = parseAssignmentVariable(it, firstToken, fromParent);
    // On -1 the name is not a variable or parameter and is logged here; -2 was logged already.
    if (target < 0)
    {
        if (target == -1)
            logAt("@SC.UnknownSymbol", it, firstToken);
        return ET::None;
    }
    unsigned char part = 0;
    if (!readAssignmentPart(it, firstToken, pos - 1, part))
        return ET::None;
    _lastUsed.clean();
    // Only assignment right-hand sides compile with _collecting set; the conditions of if and case
    // set it to false.
    _collecting = true;
    if (!compileExpression(it, pos, line.nTokens, e))
    {
        logAt("@SC.CannotMakeExpression", it, firstToken);
        return ET::None;
    }
    // The target is set only after the expression has compiled.
    setAssignmentTarget(e, target, fromParent, part, op);
    return ET::Plain;
}

bool RPNDerivParser::readAssignmentPart(const ModelIterator& it, unsigned first, unsigned op, unsigned char& part)
{
    part = 0;
    // The operator directly after the name assigns the whole value, part 0.
    if (op == first + 1)
        return true;
#if SL_COMPLEX
    // name.real or name.imag: the assignment changes only that part.
    if (it.getToken(first + 1).code != C::Dot)
    {
        logAt("@SC.MissingDotInAssignment", it, first + 1);
        return false;
    }
    const sc::_TokV& which = it.getToken(first + 2);
    const int fn = int(Token::firstFunction) + int(which.id);
    // A function token after the dot gives 1 for the real part and 2 for the imaginary part;
    // anything else leaves 0 and is logged.
    part = which.code != C::Function           ? 0
           : fn == int(Token::Type::REAL_PART) ? 1
           : fn == int(Token::Type::IMAG_PART) ? 2
                                               : 0;
    if (part == 0)
    {
        logAt("@SC.NoImagRealPartInAssignment", it, first + 2);
        return false;
    }
    // name.real must be followed directly by the operator at first + 3.
    if (op == first + 3)
        return true;
    logAt("@SC.WrongAssignmentTarget", it, first + 3);
#else
    // Without complex support, any token between the name and the operator is wrong.
    logAt("@SC.WrongAssignmentTarget", it, first + 1);
#endif
    return false;
}

void RPNDerivParser::setAssignmentTarget(Evaluator* e, int target, unsigned char fromParent, unsigned char part,
                                         char op) const
{
    // Parent indices stay as they are, in the parent's space. Own ones below _nVars are variables;
    // the others are parameters, shifted back, so with _nVars 5 a target of 7 is parameter 2.
    const bool variable = !fromParent && target < _nVars;
#if SL_COMPLEX
    e->setVariableIndex(variable || fromParent ? target : target - _nVars, variable, part, fromParent, op);
#else
    (void)part;
    using A = Evaluator::AssignmentType;
    e->setVariableIndex(fromParent ? target : (variable ? target : target - _nVars),
                        fromParent ? A::Parent : (variable ? A::Variable : A::Parameter), op);
#endif
}

sc::ExpressionType RPNDerivParser::parseAssignmentIf(ModelIterator& it, Evaluator* e, sc::Group group, unsigned nesting)
{
    // The position of the if line is kept for messages given after it has moved on.
    const Position line = positionOf(it);
    Evaluator* pCondition = _pSolverData->pPools->evaluators.getEntry();
    _collecting = false;
    // The condition is compiled from token 0, the if keyword included, up to the line's end.
    if (!compileExpression(it, 0, it.getLine().nTokens, pCondition))
    {
        logAt("@SC.WrongIfCondition", line);
        return ET::None;
    }
    sc::ISignal::Type signal;
    if (group == sc::Group::Limits && !readSignal(it, "@SC.WrongSignalInIf", line, signal))
        return ET::None;
    const bool limits = group == sc::Group::Limits;
    // Only Limits reads signals; in other groups readSignal does not run, so the signal is set
    // here.
    if (!limits)
        signal = sc::ISignal::Type::None;
    const unsigned nThen = _pModel->countChildren(it, 0, group, ET::If);
    if (nThen == 0)
    {
        logAt("@SC.EmptyIf", line);
        return ET::None;
    }
    Evaluator* pThen = _pSolverData->pPools->evaluators.getEntries(int(nThen));
    if (!compileChildren(it, nThen, pThen, group, nesting + 1))
        return ET::None;
    // A branch's signal goes on its first evaluator.
    if (signal != sc::ISignal::Type::None)
        pThen[0].setSignal(signal);
    // A then branch must be followed by one more line, end or else.
    if (it._current + 1 >= it._end)
    {
        logAt("@SC.IncompleteIf", line);
        return ET::None;
    }
    ++it;
    const sc::_TokV& next = it.getToken(0);
    if (isReserved(next, sc::ReservedID::End))
    {
        e->setIfThenElse(pCondition, pThen, nThen, nullptr, 0);
        // End tells an if without else apart from Plain, which is returned after an else.
        return ET::End;
    }
    if (!isReserved(next, sc::ReservedID::Else))
    {
        logAt("@SC.ElseExpected", it);
        return ET::None;
    }
    if (limits && !readSignal(it, "@SC.WrongSignalInElse", positionOf(it), signal))
        return ET::None;
    const unsigned nElse = _pModel->countChildren(it, 0, group, ET::Else);
    if (nElse == 0)
    {
        logAt("@SC.NoExprInElse", it);
        return ET::None;
    }
    Evaluator* pElse = _pSolverData->pPools->evaluators.getEntries(int(nElse));
    if (!compileChildren(it, nElse, pElse, group, nesting + 1))
        return ET::None;
    if (limits && signal != sc::ISignal::Type::None)
        pElse[0].setSignal(signal);
    // The || stops the increment when no line is left.
    if (it._current + 1 >= it._end || !isReserved((++it).getToken(0), sc::ReservedID::End))
    {
        logAt("@SC.ElseMissingEnd", line);
        return ET::None;
    }
    e->setIfThenElse(pCondition, pThen, nThen, pElse, nElse);
    return ET::Plain;
}

sc::ExpressionType RPNDerivParser::parseAssignmentSwitch(ModelIterator& it, Evaluator* e, sc::Group group,
                                                         unsigned nesting)
{
    const Position line = positionOf(it);
    bool hasDefault = false;
    // Cases are counted ahead, so the loop knows how many lines to read.
    const unsigned nCases = _pModel->countSwitchCases(it, 0, group, hasDefault);
    if (nCases == 0)
    {
        logAt("@SC.SwitchWoCases", line);
        return ET::None;
    }
    ExpressionPools& pools = *_pSolverData->pPools;
    // The first case goes into e itself; each later one is chained to it through
    // setNextCaseEvaluator.
    Evaluator* pCase = e;
    for (unsigned c = 0; c < nCases; ++c)
    {
        if (it._current + 1 >= it._end)
            return ET::None;
        ++it;
        const Position caseLine = positionOf(it);
        sc::ISignal::Type signal = sc::ISignal::Type::None;
        if (group == sc::Group::Limits && !readSignal(it, "@SC.WrongCaseSignal", caseLine, signal))
            return ET::None;
        // case cond -> assignment carries its body on its own line.
        const unsigned arrow = inlineArrow(it);
        Evaluator* pCondition = nullptr;
        // A line that is not a case, the default, has no condition and keeps a null pCondition.
        if (isReserved(it.getToken(0), sc::ReservedID::Case))
        {
            pCondition = pools.evaluators.getEntry();
            _collecting = false;
            // With an arrow the condition stops before it, and the body is parsed from arrow + 1
            // on the same line.
            if (!compileExpression(it, 1, arrow ? arrow : it.getLine().nTokens, pCondition))
            {
                logAt("@SC.CaseCondExpr", caseLine);
                return ET::None;
            }
        }
        unsigned nChildren = 0;
        Evaluator* pRun = nullptr;
        if (arrow)
        {
            nChildren = 1;
            pRun = pools.evaluators.getEntry();
            const ET result = parseAssignmentEq(it, arrow + 1, pRun, group, nesting + 1);
            if (result == ET::None)
                return ET::None;
            if (result == ET::Repeat)
                pRun->setVariableIndex(-1, Evaluator::AssignmentType::None);
        }
        else
        {
            nChildren = _pModel->countChildren(it, 0, group, ET::Switch);
            pRun = pools.evaluators.getEntries(int(nChildren));
            if (!compileChildren(it, nChildren, pRun, group, nesting + 1))
                return ET::None;
        }
        pCase->setSwitchCase(pCondition, pRun, nChildren);
        // Every case gets its signal, None outside Limits or when the line has no signal
        // attribute.
        pCase->setSignal(signal);
        if (c + 1 < nCases)
        {
            Evaluator* pNext = pools.evaluators.getEntry();
            pCase->setNextCaseEvaluator(pNext);
            pCase = pNext;
        }
    }
    // The closing end line.
    if (it._current + 1 < it._end)
        ++it;
    return ET::Switch;
}
} // namespace SL_NS
