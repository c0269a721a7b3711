// The order in which the dynamic kinds of XML model read their sections.
// An ODE model: its statistics and generators, one right-hand side per
// variable, its groups and its child models. A DAE model: the forms of its transfer functions and the states
// its ODEqs name come first, since they size the symbols (a state is
// followed by its stage variables, the transfer functions' states follow
// the declared variables); then every equation becomes rows of one time
// step: the TFs' rows, the ODEqs', the NLEqs'.
#include <expr/SolverData.h>
#include <xml/XmlModelReader.h>

namespace SL_NS
{
template <typename TNode>
bool XmlModelReader::parseODEModel(const TNode& model)
{
    const TNode eq = model.getChildNode("ODEqs").getChildNode("Eq");
    const unsigned nEquations = eq.getCounter();
    if (!checkSections(model, ModelKind::ODE) || !parseStats(model) || !parseRndGenerators(model) ||
        !parseVarsAndParams(model.getChildNode("Vars"), model.getChildNode("Params")))
        return false;
    if (nEquations != unsigned(_nVars))
    {
        fail("Number of unknows and number of equations do not match: @ differential equations for @ variables",
             nEquations, _nVars);
        explainSectionCount(model, {{"ODEqs", SectionReads::State}}, false, true);
        return false;
    }
    _nEquations = nEquations;
    return checkStateVariables(eq) && parseRightHandSides(eq) && parseGroups(model) && parseInitModels(model);
}

template <typename TNode>
bool XmlModelReader::parseDAEModel(const TNode& model)
{
    // An absent or unknown method keeps the solver's.
    if (const td::StringExt* pMethod = model.getAttribValueStrPtr("method"))
        setIntegrationMethod(pMethod->c_str());
    _nStages = stagesOfMethod();
    if (!checkSections(model, ModelKind::DAE) || !parseStats(model) || !parseRndGenerators(model))
        return false;
    const TNode ode = model.getChildNode("ODEqs").getChildNode("Eq");
    const TNode tf = model.getChildNode("TFs").getChildNode("Eq");
    if (ode.isEnd() && tf.isEnd())
        return fail("Missing both ODE and TF equaitons in DAE model!");
    if (!readTransferFunctionForms(tf) || !collectStateNames(ode) ||
        !parseVarsAndParams(model.getChildNode("Vars"), model.getChildNode("Params")) || !checkStateVariables(ode))
        return false;
    // Each state has the rows of its stages and its update; a transfer
    // function its output's row (and the row of its polynomial part).
    unsigned states = unsigned(_diffVars.size());
    const unsigned nNLEqs = model.getChildNode("NLEqs").getChildNode("Eq").getCounter();
    unsigned algebraic = nNLEqs;
    for (const sTF& t : _tfs)
    {
        states += t.states();
        algebraic += t.algebraicRows();
    }
    const unsigned nRows = states * unsigned(_nStages + 1) + algebraic;
    // The author counts equations and declared variables: one of each per
    // state, transfer function and algebraic equation, as the rows and the
    // symbols of stages and of transfer functions' states pair up.
    if (nRows != unsigned(_nVars))
    {
        fail("Number of unknows and number of equations do not match: @ equations (ODEqs, NLEqs and TFs together) "
             "for @ variables",
             ode.getCounter() + nNLEqs + tf.getCounter(), model.getChildNode("Vars").getChildNode("Var").getCounter());
        explainSectionCount(model, {{"ODEqs", SectionReads::State}, {"TFs", SectionReads::Output}, {"NLEqs"}}, false,
                            true);
        return false;
    }
    _nEquations = nRows;
    reserveEquations('F', nRows);
    unsigned row = 0;
    return writeTransferFunctions(row) && discretiseEquations(ode, row) &&
           parseNLEquations(model.getChildNode("NLEqs").getChildNode("Eq"), 'F', nullptr, row) &&
           writeEquationPrograms() && parseGroups(model) && parseInitModels(model);
}

template bool XmlModelReader::parseODEModel(const XmlFileNode&);
template bool XmlModelReader::parseODEModel(const XmlTextNode&);
template bool XmlModelReader::parseDAEModel(const XmlFileNode&);
template bool XmlModelReader::parseDAEModel(const XmlTextNode&);
} // namespace SL_NS
