// Equations of an XML model: an Eq with fx (lhs = rhs, compiled as the
// residual lhs - (rhs)) or with cond and its Then and Else branches, each
// into f(x) and its Jacobian row as the equations of model text.
#include <compile/CompileTarget.h>
#include <dense/DiagMatrix.h>
#include <expr/EvaluatorSparseMatrix.h>
#include <expr/ExpressionPools.h>
#include <expr/ExpressionTree.h>
#include <expr/SolverData.h>
#include <mu/NumberParser.h>
#include <xml/XmlModelReader.h>
#include <xml/XmlText.h>

#include <cmath>
#include <string>
#include <string_view>

namespace SL_NS
{
namespace
{
// The position of the equation's sign: an = that is not part of ==, !=,
// <= or >=; npos when there is none.
std::size_t equationSign(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '=')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '=')
        {
            ++i;
            continue;
        }
        if (i > 0 && (text[i - 1] == '!' || text[i - 1] == '<' || text[i - 1] == '>'))
            continue;
        return i;
    }
    return std::string_view::npos;
}

// lhs = rhs as lhs-(rhs); an unsigned number on the right is subtracted as
// it stands, and 0 leaves lhs alone. A signed one keeps its brackets:
// x - y--1 would not parse. The text holds no comment, which would end the
// equation before the ')'.
void writeResidual(std::string_view text, std::string& out)
{
    const std::size_t sign = equationSign(text);
    if (sign == std::string_view::npos)
    {
        out.assign(text);
        return;
    }
    const std::string_view lhs = text.substr(0, sign);
    const std::string_view rhs = trimmed(text.substr(sign + 1));
    out.assign(lhs);
    if (isNumber(rhs, false))
    {
        const std::string number(rhs);
        if (mu::toDouble(number.c_str()) != 0)
            out.append("-").append(rhs);
        return;
    }
    out.append("-(").append(rhs).append(")");
}
} // namespace

bool XmlModelReader::parseEquation(const td::StringExt& fx, ExpressionTree& tree)
{
    const std::optional<std::string_view> text = expressionOf(fx, sc::ExpressionRole::Equation);
    if (!text)
        return false;
    writeResidual(*text, _text);
    if (parse(_text.c_str()) != int(Token::Type::END_OF_LINE))
    {
        // A branch names a word that names nothing in its own words.
        if (_reportUnknownWords || getUnknownWord().empty())
            fail("Syntax error in equation: @", fx);
        return false;
    }
    if (!tree.makeExpressionTree(&getTokenList(), sc::ExpressionType::Plain))
        return fail("Cannot make expression for: @", fx);
    return true;
}

void XmlModelReader::reserveEquations(char kind, unsigned n)
{
    CompileTarget& target = solver();
    // Constraints have stores of their own; every other kind goes to f(x).
    EvaluatorVect& residuals = kind == 'E' ? *_pConstraints : target._fx;
    EvaluatorSparseMatrix& jacobian = kind == 'E' ? *_pConstraintJacobian : *_pJacobian;
    residuals.reserve(n);
    residuals.setSolver(&target);
    jacobian.reserve(std::size_t(n) * 5);
    jacobian.setSolver(&target);
}

template <typename TNode>
bool XmlModelReader::parseNLEquations(const TNode& eq, char kind, dense::DiagMatrix<double>* pWeights,
                                      unsigned firstRow)
{
    _pSolverData->location = kind == 'H'   ? SolutionLocation::MeasEqs
                             : kind == 'E' ? SolutionLocation::ECs
                                           : SolutionLocation::NLEqs;
    unsigned index = 0;
    for (TNode it = eq; !it.isEnd(); ++it, ++index)
    {
        beginRowsOf(groupOf(kind), index + 1, 0);
        if (!checkEqForm(it, getLocationName(_pSolverData->location), index) ||
            (pWeights && !readWeight(it, pWeights->getManipulator()[int(index)])) ||
            !parseNLEquation(it, firstRow + index, kind))
        {
            _pSolverData->setEqErrorNo(index);
            _pSolverData->location = SolutionLocation::Other;
            return false;
        }
        // The programs are written in batches, as for model text.
        if (_pSolverData->pPools->nodesTaken >= batchNodes && !writeEquationPrograms())
            return false;
    }
    _pSolverData->location = SolutionLocation::Other;
    return true;
}

bool XmlModelReader::writeEquationPrograms()
{
    return writePendingEquations() || fail("Cannot write the programs of the equations!");
}

template <typename TNode>
bool XmlModelReader::readWeight(const TNode& eq, double& weight)
{
    weight = 1.0;
    const td::StringExt* pWeight = eq.getAttribValueStrPtr("w");
    if (!pWeight)
        return true;
    const std::string text(trimmed(std::string_view(pWeight->c_str(), pWeight->length())));
    if (isNumber(text))
    {
        // A negative weight makes the normal matrix indefinite, and the
        // estimate a saddle point of the misfit. 0 leaves the measurement out.
        weight = mu::toDouble(text.c_str());
        return weight >= 0 || fail("Weight of a measurement equation cannot be negative! w=@", text.c_str());
    }
    // .5 is refused as a number everywhere, not looked up as a name.
    if (!expressionOf(*pWeight, sc::ExpressionRole::StartValue))
        return false;
    const int symbol = findSymbol(text.c_str());
    if (symbol < 0 || symbol >= _nVars + _nParams)
        return fail("Variable was not declared:@", text.c_str());
    weight = std::abs(solver()._x[symbol]);
    return true;
}

template <typename TNode>
bool XmlModelReader::parseNLEquation(const TNode& eq, unsigned index, char kind)
{
    _lastUsed.clean();
    _collecting = true;
    ExpressionTree& tree = *newTree();
    unsigned count = 0;
    if (const td::StringExt* pFx = eq.getAttribValueStrPtr("fx"))
    {
        if (!parseEquation(*pFx, tree))
            return fail("Cannot parse equation: @", *pFx);
        if (!createNLJacAndFx(tree, index, count, kind))
            return fail("Cannot create Jacobian entry for equation: @", *pFx);
        return true;
    }
    if (const td::StringExt* pCond = eq.getAttribValueStrPtr("cond"))
    {
        // As in model text, a measurement or a constraint takes one form.
        if (kind != 'F')
            return fail("An if-then-else equation belongs in NLEqs [@]: @", "@SC.IfInUnsupportedGroup", *pCond);
        if (!parseIfEquation(eq, tree, 0))
            return fail("Cannot parse if-then-else equation with condition: @", *pCond);
        if (!createNLJacAndFx(tree, index, count, kind))
            return fail("Cannot create Jacobian entry for if-then-else equation with condition: @", *pCond);
        return true;
    }
    return fail("Equation is neither condition (missing cond) nor normal (missing fx)");
}

template <typename TNode>
bool XmlModelReader::parseIfEquation(const TNode& eq, ExpressionTree& tree, unsigned depth)
{
    const td::StringExt& cond = *eq.getAttribValueStrPtr("cond");
    const char* condition = cond.c_str();
    if (depth >= ExpressionTree::maxNesting)
        return fail("Conditions nested deeper than @ levels: @", unsigned(ExpressionTree::maxNesting), condition);
    if (!expressionOf(cond, sc::ExpressionRole::Condition))
        return false;
    ExpressionTree* pCondition = newTree();
    _readingCondition = true;
    const bool lexed = parse(condition) == int(Token::Type::END_OF_LINE);
    _readingCondition = false;
    if (!lexed || !pCondition->makeExpressionTree(&getTokenList(), sc::ExpressionType::If))
        return fail("Syntax error in conditition statement: @", condition);
    tree._kind = ExpressionTree::Kind::IfThenElse;
    tree._condET = pCondition;
    const TNode thenBranch = eq.getChildNode("Then");
    if (thenBranch.isEnd())
        return fail("Missing Then statement in conditional equation!");
    const TNode elseBranch = eq.getChildNode("Else");
    if (elseBranch.isEnd())
        return fail("Missing Else statement in conditional equation!");
    tree._pThenET = parseBranchEquation(thenBranch, true, condition, depth);
    if (!tree._pThenET)
        return false;
    tree._elseET = parseBranchEquation(elseBranch, false, condition, depth);
    return tree._elseET != nullptr;
}

// A branch holds one equation: its fx, or one Eq (itself with fx, or with
// cond and branches of its own).
template <typename TNode>
ExpressionTree* XmlModelReader::parseBranchEquation(const TNode& branch, bool isThen, const char* condition,
                                                    unsigned depth)
{
    const char* name = isThen ? "Then" : "Else";
    const td::StringExt* pFx = branch.getAttribValueStrPtr("fx");
    const TNode eq = branch.getChildNode("Eq");
    if (pFx && !eq.isEnd())
    {
        fail("If-then equation for condition: @ has specified fx in @ and Eq as child of @!!", condition, name, name);
        return nullptr;
    }
    if (!pFx && eq.isEnd())
    {
        fail(isThen ? "Missing Then Equation for condition!" : "Missing Else Equation for condition!");
        return nullptr;
    }
    if (!pFx && eq.getCounter() > 1)
    {
        fail("More than one Eq in @ statement for condition: @", name, condition);
        return nullptr;
    }
    if (!pFx)
    {
        if (!checkEqForm(eq, name, 0))
            return nullptr;
        pFx = eq.getAttribValueStrPtr("fx");
    }
    ExpressionTree* pTree = newTree();
    if (pFx)
    {
        _reportUnknownWords = false;
        const bool parsed = parseEquation(*pFx, *pTree);
        _reportUnknownWords = true;
        if (parsed)
            return pTree;
        // An undeclared name is the branch's whole fault.
        if (!getUnknownWord().empty())
            fail("Unknown variable or parameter=@", getUnknownWord().c_str());
        else
            fail(isThen ? "Syntax error in Then statement:@" : "Syntax error in Else statement:@", *pFx);
        return nullptr;
    }
    if (!eq.getAttribValueStrPtr("cond"))
    {
        fail(isThen ? "Missing Then Equation for condition!" : "Missing Else Equation for condition!");
        return nullptr;
    }
    return parseIfEquation(eq, *pTree, depth + 1) ? pTree : nullptr;
}

template <typename TNode>
bool XmlModelReader::checkEqForm(const TNode& eq, const char* where, unsigned index)
{
    const td::StringExt* pFx = eq.getAttribValueStrPtr("fx");
    const td::StringExt* pCond = eq.getAttribValueStrPtr("cond");
    if (pFx && pCond)
        return fail("Eq#: @ of @ has both fx=\"@\" and cond=\"@\": an Eq is an equation (fx) or a condition (cond) "
                    "with its Then and Else, not both",
                    index, where, *pFx, *pCond);
    // The readers look for Then, Else and their Eq by name: any other
    // element would be passed over with what it holds.
    for (auto* p = eq->pFirstChild; p; p = p->pNextSibling)
    {
        const td::StringExt& element = *p->pName->pStr;
        const std::string_view name(element.c_str(), element.length());
        if (name != "Then" && name != "Else")
            return fail("Eq#: @ of @ holds an element @, which no reader reads: an Eq holds nothing but the Then "
                        "and Else of its cond",
                        index, where, element);
        for (auto* q = p->pFirstChild; q; q = q->pNextSibling)
            if (const td::StringExt& inner = *q->pName->pStr; std::string_view(inner.c_str(), inner.length()) != "Eq")
                return fail("Eq#: @ of @ holds an element @ in its @, which no reader reads: a branch holds nothing "
                            "but Eq elements",
                            index, where, inner, element);
    }
    for (const char* branch : {"Then", "Else"})
    {
        const TNode first = eq.getChildNode(branch);
        if (first.isEnd())
            continue;
        if (!pCond)
            return fail("Eq#: @ of @ has a branch (@) but no cond: only a condition has branches", index, where,
                        branch);
        if (first.getCounter() > 1)
            return fail("Eq#: @ of @ has a second @ for condition: @; a condition has one Then and one Else", index,
                        where, branch, *pCond);
    }
    return true;
}

template bool XmlModelReader::checkEqForm(const XmlFileNode&, const char*, unsigned);
template bool XmlModelReader::checkEqForm(const XmlTextNode&, const char*, unsigned);
template bool XmlModelReader::parseNLEquations(const XmlFileNode&, char, dense::DiagMatrix<double>*, unsigned);
template bool XmlModelReader::parseNLEquations(const XmlTextNode&, char, dense::DiagMatrix<double>*, unsigned);
} // namespace SL_NS
