// The TFs of an XML DAE model: the fx of an Eq is y / u = N(s) / D(s). Its
// orders fix the states it adds, so it is read before the declarations,
// when a coefficient may name a parameter that does not exist yet; the
// state-space rows are written from a second reading over the declared
// symbols, as for model text.
#include <compile/CompileTarget.h>
#include <expr/ExpressionPools.h>
#include <expr/ExpressionTree.h>
#include <expr/SolverData.h>
#include <expr/TransferFunction.h>
#include <xml/XmlModelReader.h>
#include <xml/XmlText.h>

#include <algorithm>

namespace SL_NS
{
// Splits fx at its first '=' and its first '/', which must come before the '='. output is the
// trimmed text before the '/', input the trimmed text between '/' and '=', and fraction points
// into pFx's characters at the offset just past that '='. For example, 'y / u = 1/(s+1)' gives
// 'y', 'u' and ' 1/(s+1)'. text is written only after every check passes, so a failure leaves it
// unchanged.
bool XmlModelReader::splitTransferFunction(const td::StringExt* pFx, TFText& text)
{
    if (!pFx || pFx->length() == 0)
        return fail("Missing fx in TF Equation!");
    const std::optional<std::string_view> expression = expressionOf(*pFx, sc::ExpressionRole::Equation);
    if (!expression)
        return false;
    const std::string_view fx = *expression;
    const std::size_t sign = fx.find('=');
    if (sign == std::string_view::npos)
        return fail("Missing equaity sign '=' in fx part of TF Equation! TF must be in form y/=f(s)");
    const std::size_t div = fx.find('/');
    if (div == std::string_view::npos)
        return fail("Missing division sign '/' in fx part of TF Equation! TF must be in form y/=f(s)");
    if (div > sign)
        return fail("Missing division sign '/' in left part of TF Equation! TF must be in form y/=f(s)");
    if (sc::countTokens(fx, _checkedText) < sc::minTransferFunctionTokens)
        return fail("@ [@]: @", sc::shortTransferFunction.text, sc::shortTransferFunction.key, *pFx);
    text.pFx = pFx;
    text.output = trimmed(fx.substr(0, div));
    text.input = trimmed(fx.substr(div + 1, sign - div - 1));
    text.fraction = pFx->c_str() + sign + 1;
    return true;
}

// Tokenizes the fraction while 's' is registered as the Laplace token, then builds a plain tree
// from the token list. _specialNames is cleaned and _tfFlag is reset before the result is looked
// at, so a failed lex leaves no 's' behind. When sizing, each symbol token with a negative index
// becomes the real 1 before the tree is made.
bool XmlModelReader::lexTransferFunction(const TFText& text, ExpressionTree& tree, bool sizing)
{
    // s is the Laplace variable only here.
    _collecting = false;
    _tfFlag = true;
    _specialNames.insert(td::StrKey("s", 1), Token::Type::LAPLACE);
    const bool lexed = parse(text.fraction) == int(Token::Type::END_OF_LINE);
    _specialNames.clean();
    _tfFlag = false;
    if (!lexed)
        return fail("Something wrong with TF expression: @", *text.pFx);
    // The orders do not depend on which coefficient a name is.
    if (sizing)
        for (Token& t : getTokenList())
            if (t.type == Token::Type::SYMBOL && t.index < 0)
                t = Token {Value(1), {0}, Token::Type::REAL};
    if (!tree.makeExpressionTree(&getTokenList(), sc::ExpressionType::Plain))
        return fail("Cannot make expression for Transfer Function: @", *text.pFx);
    return true;
}

// First reading, done before the declarations. For each Eq node in turn, it checks the form,
// splits fx and lexes it with sizing on. It keeps the orders in _tfs and the split text in
// _tfTexts at the same index, for the later readings. Both vectors are cleared first, so on a
// failure they hold only the equations before k.
template <typename TNode>
bool XmlModelReader::readTransferFunctionForms(TNode eq)
{
    _tfs.clear();
    _tfTexts.clear();
    _pSolverData->location = SolutionLocation::TFs;
    std::size_t states = 0;
    for (unsigned k = 0; !eq.isEnd(); ++eq, ++k)
    {
        TFText text;
        ExpressionTree tree;
        bindTree(tree);
        sTF tf;
        if (!checkEqForm(eq, "TFs", k) || !splitTransferFunction(eq.getAttribValueStrPtr("fx"), text) ||
            !lexTransferFunction(text, tree, true))
            return failEquation(k);
        if (!TransferFunction(tree, *_pSolverData).getTFNomAndDenomOrdersAndTypes(tree.getRoot(), tf))
        {
            fail("Badly formatted transfer function: @", *text.pFx);
            return failEquation(k);
        }
        states += tf.states();
        // The sum is taken before the check, so the failure names the equation whose states cross
        // maxTransferFunctionStates.
        if (states > maxTransferFunctionStates)
        {
            fail("Transfer functions add more than @ states!", unsigned(maxTransferFunctionStates));
            return failEquation(k);
        }
        _tfs.push_back(tf);
        _tfTexts.push_back(std::move(text));
    }
    _pSolverData->location = SolutionLocation::Other;
    return true;
}

// Looks the name up among all symbols and keeps the index only when it is in _varSymbols.
// binary_search needs that vector sorted ascending. A parameter, or any name not in it, gives -1.
int XmlModelReader::declaredVariable(const std::string& name) const
{
    const int index = findSymbol(name.c_str());
    return std::binary_search(_varSymbols.begin(), _varSymbols.end(), index) ? index : -1;
}

// Second reading, done after the declarations. It binds each TF's output and input to variable
// indexes and uses the split text kept by readTransferFunctionForms, so it must run after that.
template <typename TNode>
bool XmlModelReader::resolveTransferFunctionSymbols(const TNode& params)
{
    _pSolverData->location = SolutionLocation::TFs;
    // The output names the states: a second one would repeat their names.
    std::vector<char> isOutput(std::size_t(_nVars), 0);
    for (unsigned k = 0; k < _tfs.size(); ++k)
    {
        sTF& tf = _tfs[k];
        const TFText& text = _tfTexts[k];
        tf.iY = declaredVariable(text.output);
        tf.iU = declaredVariable(text.input);
        // The checks run output first. isOutput[iY]++ reads the old count, so the first TF on an
        // output passes and any later one fails. Each failing branch falls through to
        // failEquation, and a passing one reaches continue.
        if (tf.iY < 0)
        {
            // The parameters are not named yet.
            bool parameter = false;
            // Only to choose the message: the Param nodes are scanned by name until the first
            // match.
            for (TNode it = params.getChildNode("Param"); !it.isEnd() && !parameter; ++it)
                parameter = isText(it.getAttribValueStrPtr("name"), text.output);
            fail(parameter ? "TF output '@' was declared as a parameter! It must be declared as a variable!"
                           : "TF output '@' was not declared! It must be declared as a variable!",
                 text.output.c_str());
        }
        else if (isOutput[std::size_t(tf.iY)]++)
            fail("TF output '@' is the output of an earlier TF!", text.output.c_str());
        else if (tf.iU < 0)
            fail("TF input '@' was not declared! It must be declared as a variable!", text.input.c_str());
        else
            continue;
        return failEquation(k);
    }
    _pSolverData->location = SolutionLocation::Other;
    return true;
}

// Third reading, over the declared symbols. For each TF it lexes the fraction again without sizing
// and refuses coefficients that vary. It requires the same orders as the first reading, because
// the states were already counted from those. Then it writes the TF's rows, passing row on to
// writeTransferFunction.
bool XmlModelReader::writeTransferFunctions(unsigned& row)
{
    matrix::Butcher<3> tableau;
    // The tableau is filled only when there are stages; otherwise it is passed on as constructed.
    if (_nStages > 0)
        initButcher(tableau);
    _pSolverData->location = SolutionLocation::TFs;
    for (unsigned k = 0; k < _tfs.size(); ++k)
    {
        beginRowsOf(sc::Group::TFs, k + 1, 0);
        const TFText& text = _tfTexts[k];
        ExpressionTree& tree = *newTree();
        if (!lexTransferFunction(text, tree, false) || !hasConstantCoefficients(text))
            return failEquation(k);
        // Over the symbols a name that stands for none is badly formed.
        sTF form;
        if (!TransferFunction(tree, *_pSolverData).getTFNomAndDenomOrdersAndTypes(tree.getRoot(), form) ||
            form.nomOrder != _tfs[k].nomOrder || form.denomOrder != _tfs[k].denomOrder)
        {
            fail("Badly formatted transfer function: @", *text.pFx);
            return failEquation(k);
        }
        const TFFault fault = writeTransferFunction(tree, _tfs[k], tableau, row);
        if (fault != TFFault::None)
        {
            failTransferFunction(text, fault);
            return failEquation(k);
        }
        // Once the pools have handed out batchNodes nodes, writeEquationPrograms runs before the
        // next TF, and its failure ends the reading.
        if (_pSolverData->pPools->nodesTaken >= batchNodes && !writeEquationPrograms())
            return false;
    }
    _pSolverData->location = SolutionLocation::Other;
    return true;
}

// varyingCoefficient gives the first varying token and its column inside the fraction. The
// fraction's offset in pFx is added to that column: a fraction starting at offset 6 with the token
// at column 3 is reported at column 9.
bool XmlModelReader::hasConstantCoefficients(const TFText& text)
{
    std::uint16_t column = 0;
    const Token* pVarying = varyingCoefficient(column);
    if (!pVarying)
        return true;
    const auto fractionColumn = unsigned(text.fraction - text.pFx->c_str());
    return fail("A coefficient of the transfer function reads @, which changes from step to step (a variable, or "
                "the time t); coefficients are numbers, parameters and expressions of them [@], column @: @",
                _pSolverData->getLeafNameForLog(*pVarying), "@SC.TFCoefficientVaries", fractionColumn + column,
                *text.pFx);
}

// Coefficients and StateSpace have messages of their own. Every other fault, None included, is
// reported as a Jacobian entry failure.
bool XmlModelReader::failTransferFunction(const TFText& text, TFFault fault)
{
    // A trimmed std::string copy gives the message a NUL-terminated fraction.
    const std::string fraction(trimmed(text.fraction));
    const char* y = text.output.c_str();
    const char* u = text.input.c_str();
    switch (fault)
    {
    case TFFault::Coefficients:
        return fail("TF with output=@, input=@, and tf=@ is not formatted properly!", y, u, fraction.c_str());
    case TFFault::StateSpace:
        return fail("Cannot create state space model for TF with output=@, input=@, and tf=@!", y, u, fraction.c_str());
    default:
        return fail("Cannot create Jacobian entry for TF with output=@, input=@, and tf=@!", y, u, fraction.c_str());
    }
}

// The templates are defined in this file, so both node kinds are instantiated here for use
// elsewhere.
template bool XmlModelReader::readTransferFunctionForms(XmlFileNode);
template bool XmlModelReader::readTransferFunctionForms(XmlTextNode);
template bool XmlModelReader::resolveTransferFunctionSymbols(const XmlFileNode&);
template bool XmlModelReader::resolveTransferFunctionSymbols(const XmlTextNode&);
} // namespace SL_NS
