// Assignments of an XML model, in the PreProc and PostProc groups and in
// the limit groups: "target op expression" (op one of =, +=, -=, *=, /=,
// ^=), a statistics feed "name << expression << ...", or a condition with
// a Then and an optional Else branch, each an fx or a run of Eq elements.
// Each becomes one evaluator, as the assignments of model text.
#include <compile/CompileTarget.h>
#include <expr/Evaluator.h>
#include <expr/ExpressionPools.h>
#include <expr/ExpressionTree.h>
#include <expr/SolverData.h>
#include <sc/SCLib.h>
#include <sc/StringPool.h>
#include <xml/XmlModelReader.h>
#include <xml/XmlText.h>

#include <cstring>
#include <string_view>

namespace SL_NS
{
// One set of message templates for each Form, filled by fail: each @ takes, in order, the
// arguments listed beside its field. The calls below pass the same arguments for both sets, except
// noProgram, so a template's count of @ must stay in step with the call that fills it.
struct XmlModelReader::FormTexts
{
    const char* unknownTarget; // name, fx
    const char* badExpression; // expression, fx
    const char* noTree;        // expression, fx
    const char* noProgram;     // expression, fx
    const char* badCondition;  // condition
    const char* missingThen;   // condition
    const char* emptyThen;     // condition
    const char* emptyElse;     // condition
    const char* empty;
};

// Form::Limit gets the limit texts and every other form the processing texts. Both sets are
// function statics, so the returned reference stays valid after the call.
const XmlModelReader::FormTexts& XmlModelReader::textsOf(Form form)
{
    static const FormTexts processing {"Variable was not declared:@",
                                       "Error in assignment part: @",
                                       "Cannot make expression for assignment part: @",
                                       "Cannot make expression for assignment part: @",
                                       "Syntax error in conditition statement: @",
                                       "Missing Then statement in conditional equation!",
                                       "Missing Then Equation for condition!",
                                       "Missing Else Equation for condition!",
                                       "Empty Equation (missing fx and cond)! Assignment equation requires either "
                                       "fx or cond attribute!"};
    static const FormTexts limit {"Assignment parameter name wasn't declared:@, fx=@",
                                  "Assignment equation wrong:@, fx=@",
                                  "Assignment equation wrong:@, fx=@",
                                  "Cannot init assignment evaluator for fx=@",
                                  "Cannot create evaluator for condition eq: @",
                                  "Missing Then in condition eq: @",
                                  "Missing Then equations for condition: @",
                                  "Missing Else equations for condition: @",
                                  "Empty Equation (fx) in assignment part"};
    return form == Form::Limit ? limit : processing;
}

// Returns 0 when the text compiles into e. It returns 1 when the parse does not end at
// END_OF_LINE, 2 when no tree can be built from the tokens, and 3 when the tree gives no postfix
// program. parseAssignmentText maps 1 to 3 onto badExpression, noTree and noProgram.
int XmlModelReader::compileText(const char* text, Evaluator* e)
{
    if (parse(text) != int(Token::Type::END_OF_LINE))
        return 1;
    ExpressionTree tree;
    bindTree(tree);
    if (!tree.makeExpressionTree(&getTokenList(), sc::ExpressionType::Plain))
        return 2;
    return tree.createPostFix(e) ? 0 : 3;
}

// Splits an assignment at its operator, keeps the trimmed target in _name and returns it; the next
// call overwrites it. For "a += b*2", the first = is at 2 and the character before it is +, so
// type is '+', the name is "a" and exprStart is 3. For "s << x == 1", the << at 2 comes before the
// = at 7, so this is a feed with name "s". A << at position 0 never counts as a feed.
const char* XmlModelReader::getSymbolNameInAssignmentEq(std::string_view all, std::size_t& exprStart, char& type)
{
    const std::size_t equals = all.find('=');
    const std::size_t shift = all.find("<<");
    std::size_t nameEnd = 0;
    // A feed's expressions may compare: its << comes before any =.
    if (shift != std::string_view::npos && shift > 0 && shift < equals)
    {
        type = '<';
        exprStart = shift + 2;
        nameEnd = shift;
    }
    else if (equals != std::string_view::npos && equals > 0)
    {
        exprStart = equals + 1;
        const char before = all[equals - 1];
        // Only *, +, -, / and ^ before the = make a compound operator, and that character is left
        // out of the name.
        const bool compound = std::strchr("*+-/^", before) != nullptr;
        type = compound ? before : '=';
        nameEnd = compound ? equals - 1 : equals;
    }
    else
    {
        const std::string text(all);
        fail("Missing missing '=' for numeric assignment eq or '<<' for stats assignment equation. Eq:@", text.c_str());
        return nullptr;
    }
    _name.assign(trimmed(all.substr(0, nameEnd)));
    return _name.c_str();
}

// Returns the target's index among the owner's variables and parameters. It returns -1 when the
// name is not one of them, and -2 when the complex part is unknown; -2 has already been reported.
// For "base.x.real" in a child: fromParent is 1, the symbol is "x", part is 1 (real), and the
// lookup is made in the parent.
int XmlModelReader::parseAssignmentVariable(const char* name, unsigned char& fromParent, unsigned char& part)
{
    part = 0;
    const Workspace* pParent = solver()._parentSolver;
    // The name is read from the parent only when a parent exists and namesParent accepts the name;
    // the prefix is then cut off before the lookup.
    fromParent = pParent && namesParent(name);
    const Workspace& owner = fromParent ? *pParent : solver();
    std::string_view symbol(fromParent ? name + parentPrefix.size() : name);
#if SL_COMPLEX
    // name.real and name.imag change one part of a complex value.
    if (const std::size_t dot = symbol.find('.'); dot != std::string_view::npos)
    {
        const std::string_view suffix = symbol.substr(dot + 1);
        part = suffix == "real" ? 1 : suffix == "imag" ? 2 : 0;
        if (part == 0)
        {
            const std::string which(suffix);
            fail("Unknown complex assignmet part @ (can be real or imag) in @", which.c_str(), name);
            return -2;
        }
        symbol = symbol.substr(0, dot);
    }
#endif
    const std::string key(symbol);
    const std::uint32_t index = owner._stringPool->getIndex(key.c_str());
    // An index at or past _nVars + _nParams is a pool entry that is neither a variable nor a
    // parameter, so it cannot be a target.
    if (index == sc::HashMap::NotFound || int(index) >= owner._nVars + owner._nParams)
        return -1;
    return int(index);
}

// Assignment path: the checked expression is split at its operator; a feed goes to
// parseStatsAssignment. Anything else resolves its target, compiles the right-hand side into e
// with _collecting on, and only then binds the target and operator to e.
bool XmlModelReader::parseAssignmentText(const td::StringExt& fx, Evaluator* e, Form form)
{
    // Split without its comment, which may hold a << or an = of its own.
    const std::optional<std::string_view> expression = expressionOf(fx, sc::ExpressionRole::Assignment);
    if (!expression)
        return false;
    std::size_t exprStart = 0;
    char op = 0;
    const char* pName = getSymbolNameInAssignmentEq(*expression, exprStart, op);
    if (!pName)
        return false;
    const std::string name(pName);
    const std::string_view rest = expression->substr(exprStart);
    const char* text = fx.c_str();
    if (op == '<')
    {
        if (parseStatsAssignment(name.c_str(), rest, e) < 0)
            return fail("Canot parse stats assignment to stats object name=@", name.c_str());
        return true;
    }
    const FormTexts& texts = textsOf(form);
    unsigned char fromParent = 0;
    unsigned char part = 0;
    const int target = parseAssignmentVariable(name.c_str(), fromParent, part);
    if (target == -1)
        return fail(texts.unknownTarget, name.c_str(), text);
    // A negative result other than -1 has already been reported by parseAssignmentVariable.
    if (target < 0)
        return false;
    const std::string value(trimmed(rest));
    _lastUsed.clean();
    _collecting = true;
    switch (compileText(value.c_str(), e))
    {
    case 1: return fail(texts.badExpression, value.c_str(), text);
    case 2: return fail(texts.noTree, value.c_str(), text);
    // The limit's noProgram template names only the fx; the processing one names the expression.
    case 3: return form == Form::Limit ? fail(texts.noProgram, text) : fail(texts.noProgram, value.c_str());
    default: break;
    }
    setAssignmentTarget(e, target, fromParent, part, op);
    return true;
}

template <typename TNode>
bool XmlModelReader::parseAssignmentEq(const TNode& eq, Evaluator* e, Form form, unsigned depth)
{
    // When an Eq has both attributes, fx wins and cond is ignored.
    if (const td::StringExt* pFx = eq.getAttribValueStrPtr("fx"))
        return parseAssignmentText(*pFx, e, form);
    if (eq.getAttribValueStrPtr("cond"))
        return parseAssignmentIf(eq, e, form, depth);
    return fail(textsOf(form).empty);
}

template <typename TNode>
bool XmlModelReader::readSignal(const TNode& branch, bool isThen, const char* condition, sc::ISignal::Type& signal)
{
    // An absent signal attribute is not an error: the branch raises None.
    signal = sc::ISignal::Type::None;
    const td::StringExt* pSignal = branch.getAttribValueStrPtr("signal");
    if (!pSignal)
        return true;
    signal = sc::getSignalType(pSignal);
    if (signal == sc::ISignal::Type::None)
    {
        if (isThen)
            return fail("Wrong signal for Then equations for condition: @. Signal=@", condition, *pSignal);
        return fail("Wrong signal for Then equations for condition: @. Signal=", condition);
    }
    // A signal asks for the step to be solved again from where the group
    // left it, which an explicit step never is.
    if (_pSolverData->modelKind == 1)
        return fail("A limit of an ODE model raises no signal: its step is never solved again (remove the signal, "
                    "or make the model a DAE). Condition: @",
                    condition);
    return true;
}

// Compiles the condition into its own evaluator, then the required Then branch and the optional
// Else branch. Nested Eq elements raise depth, and maxNesting bounds it. e receives the condition
// and both runs through setIfThenElse.
template <typename TNode>
bool XmlModelReader::parseAssignmentIf(const TNode& eq, Evaluator* e, Form form, unsigned depth)
{
    // Safe to dereference only because parseAssignmentEq comes here only when cond is present.
    const td::StringExt& cond = *eq.getAttribValueStrPtr("cond");
    const char* condition = cond.c_str();
    if (depth >= ExpressionTree::maxNesting)
        return fail("Conditions nested deeper than @ levels: @", unsigned(ExpressionTree::maxNesting), condition);
    if (!expressionOf(cond, sc::ExpressionRole::Condition))
        return false;
    const FormTexts& texts = textsOf(form);
    Evaluator* pCondition = _pSolverData->pPools->evaluators.getEntry();
    // A condition compiles with _collecting off. _readingCondition is on only during this compile,
    // so explainUnknownWord can point out a stray "then". It is cleared before the result is
    // checked, so a failure does not leave it on.
    _collecting = false;
    _readingCondition = true;
    const int compiled = compileText(condition, pCondition);
    _readingCondition = false;
    if (compiled != 0)
        return fail(texts.badCondition, condition);
    const TNode thenBranch = eq.getChildNode("Then");
    if (thenBranch.isEnd())
        return fail(texts.missingThen, condition);
    // Only a limit's branch raises a signal: on its first assignment.
    const bool signals = form == Form::Limit;
    sc::ISignal::Type signal = sc::ISignal::Type::None;
    Evaluator* pThen = nullptr;
    unsigned nThen = 0;
    if ((signals && !readSignal(thenBranch, true, condition, signal)) ||
        !parseAssignmentBranch(thenBranch, true, condition, form, depth, pThen, nThen))
        return false;
    // The signal goes on the first evaluator of the run. For a processing form it stays None.
    pThen[0].setSignal(signal);
    Evaluator* pElse = nullptr;
    unsigned nElse = 0;
    const TNode elseBranch = eq.getChildNode("Else");
    if (!elseBranch.isEnd())
    {
        // readSignal resets signal to None first, so Else never inherits the signal that Then
        // raised.
        if ((signals && !readSignal(elseBranch, false, condition, signal)) ||
            !parseAssignmentBranch(elseBranch, false, condition, form, depth, pElse, nElse))
            return false;
        pElse[0].setSignal(signal);
    }
    e->setIfThenElse(pCondition, pThen, nThen, pElse, nElse);
    return true;
}

// A branch runs its fx, or every one of its Eq elements in order.
template <typename TNode>
bool XmlModelReader::parseAssignmentBranch(const TNode& branch, bool isThen, const char* condition, Form form,
                                           unsigned depth, Evaluator*& pRun, unsigned& n)
{
    const char* name = isThen ? "Then" : "Else";
    const td::StringExt* pFx = branch.getAttribValueStrPtr("fx");
    const TNode eq = branch.getChildNode("Eq");
    if (pFx && !eq.isEnd())
        return fail("If-then equation for condition: @ has specified fx in @ and Eq as child of @!!", condition, name,
                    name);
    ExpressionPools& pools = *_pSolverData->pPools;
    if (pFx)
    {
        n = 1;
        pRun = pools.evaluators.getEntry();
        return parseAssignmentText(*pFx, pRun, form);
    }
    if (eq.isEnd())
        return fail(isThen ? textsOf(form).emptyThen : textsOf(form).emptyElse, condition);
    n = eq.getCounter();
    pRun = pools.evaluators.getEntries(int(n));
    unsigned k = 0;
    for (TNode it = eq; !it.isEnd(); ++it, ++k)
    {
        if (!checkEqForm(it, name, k) || !parseAssignmentEq(it, &pRun[k], form, depth + 1))
            return false;
    }
    return true;
}

// An absent element or one without Eq children adds nothing and succeeds. location marks errors as
// belonging to this section while it is read. On failure the index of the failing Eq is recorded,
// and location returns to Other on both exits. An evaluator is added to target only after it
// parses.
template <typename TNode>
bool XmlModelReader::parsePreOrPostProcData(const TNode& model, const char* element, SolutionLocation location,
                                            EvaluatorVect& target)
{
    const TNode eq = model.getChildNode(element).getChildNode("Eq");
    if (eq.isEnd())
        return true;
    _pSolverData->location = location;
    target.reserve(eq.getCounter());
    target.setSolver(&solver());
    unsigned index = 0;
    for (TNode it = eq; !it.isEnd(); ++it, ++index)
    {
        Evaluator* e = _pSolverData->pPools->evaluators.getEntry();
        if (!checkEqForm(it, element, index) || !parseAssignmentEq(it, e, Form::Processing, 0))
        {
            _pSolverData->setEqErrorNo(index);
            _pSolverData->location = SolutionLocation::Other;
            return false;
        }
        target.addEvaluator(e);
    }
    _pSolverData->location = SolutionLocation::Other;
    return true;
}

// Explicit instantiations for both node kinds, since the template is defined only in this file.
template bool XmlModelReader::parsePreOrPostProcData(const XmlFileNode&, const char*, SolutionLocation, EvaluatorVect&);
template bool XmlModelReader::parsePreOrPostProcData(const XmlTextNode&, const char*, SolutionLocation, EvaluatorVect&);
} // namespace SL_NS
