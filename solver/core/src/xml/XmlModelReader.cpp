// The frame of the XML model reader: the document from a file or from
// text, the root element, and the order in which a model kind reads its
// sections.
#include <compile/CompileTarget.h>
#include <dense/DiagMatrix.h>
#include <expr/SolverData.h>
#include <mu/IAppSettings.h>
#include <mu/IApplication.h>
#include <mu/NumberParser.h>
#include <sc/ModelType.h>
#include <xml/XmlModelReader.h>
#include <xml/XmlText.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace SL_NS
{
// Only the depth is kept here; the target goes to RPNDerivParser.
XmlModelReader::XmlModelReader(CompileTarget& target, unsigned depth)
    : RPNDerivParser(target)
    , _depth(depth)
{
}

// Picks the parser by the source type of the solver data. For File, model is handed to parseFile;
// for Memory, it is the XML text itself. read receives the root node, whose type differs between
// the two documents, so callers pass generic lambdas. Each document stays in scope while read
// runs.
template <typename TRead>
bool XmlModelReader::readDocument(const td::String& model, const char* fileFailure, TRead read)
{
    switch (sc::SourceType(_pSolverData->sourceType))
    {
    case sc::SourceType::File:
    {
        XmlFileDocument document;
        if (document.parseFile(model))
            return read(document.getRoot());
        // The failure text of the entry comes first, then the parser's located error.
        return failParse(fileFailure, document.getLastError());
    }
    case sc::SourceType::Memory:
    {
        // The parser reads up to the first NUL: what stands after it would be lost unseen.
        const std::size_t seen = std::strlen(model.c_str());
        if (seen < model.length())
        {
            // Two messages: a general one, then the located one, whose result is returned.
            fail("Cannot parse xml input data");
            const auto line = unsigned(std::count(model.c_str(), model.c_str() + seen, '\n') + 1);
            return fail("Line no=@: @ [@]", line, sc::nulInText.text, sc::nulInText.key);
        }
        XmlTextDocument document;
        const mu::IAppSettings* pSettings = mu::getAppSettings();
        if (document.parseMemory(model.c_str(), pSettings ? pSettings->getLogger() : nullptr, true))
            return read(document.getRoot());
        return failParse("Cannot parse xml input data", document.getLastError());
    }
    }
    // A source type outside these two cases reads nothing and fails without a message.
    return false;
}

bool XmlModelReader::failParse(const char* failure, const mu::ParserException& error)
{
    fail(failure);
    if (error.getLine() < 0)
        return fail(error.getMessage().c_str());
    if (error.getColumn() > 0)
        return fail("Line no=@, column @: @", error.getLine() + 1, error.getColumn(), error.getMessage());
    return fail("Line no=@: @", error.getLine() + 1, error.getMessage());
}

// _pJacobian is set before parsing so that the equations can fill it. The NR type and domain are
// checked before any section is read.
bool XmlModelReader::getFxAndJacEvaluators(const td::String& model, SolverData* pData, EvaluatorSparseMatrix* pJacobian)
{
    startEntry(nullptr, pData, sc::ModelLevel::Main);
    _pJacobian = pJacobian;
    return readDocument(model, "Cannot parse the file", [this](const auto& root) {
        return checkModelTypeAndDomain(root, "NR") && parseNRModelFromNode(root);
    });
}

// The type and domain check happens inside parseWLSModel, before its sections.
bool XmlModelReader::getFxAndMeasJacEvaluators(const td::String& model, SolverData* pData,
                                               const MeasurementTargets& targets)
{
    startEntry(nullptr, pData, sc::ModelLevel::Main);
    _pJacobian = targets.pMeasurementJacobian;
    _pConstraints = targets.pConstraints;
    _pConstraintJacobian = targets.pConstraintJacobian;
    return readDocument(model, "Cannot parse the xml file",
                        [this, &targets](const auto& root) { return parseWLSModel(root, *targets.pWeights); });
}

// ODE and DAE open a dynamic entry, with 1 and 2 respectively, instead of startEntry.
bool XmlModelReader::getFxEvaluatorsForODE(const td::String& model, SolverData* pData)
{
    startDynamicEntry(nullptr, pData, sc::ModelLevel::Main, 1);
    return readDocument(model, "Cannot parse the file!", [this](const auto& root) {
        return checkModelTypeAndDomain(root, "ODE") && parseODEModel(root);
    });
}

bool XmlModelReader::getFxAndJacEvaluatorsForDAE(const td::String& model, SolverData* pData,
                                                 EvaluatorSparseMatrix* pJacobian)
{
    startDynamicEntry(nullptr, pData, sc::ModelLevel::Main, 2);
    _pJacobian = pJacobian;
    return readDocument(model, "Cannot parse the file!", [this](const auto& root) {
        return checkModelTypeAndDomain(root, "DAE") && parseDAEModel(root);
    });
}

// For a node that has already been parsed: no type or domain check is made, and reading goes
// straight to the NR sections.
template <typename TNode>
bool XmlModelReader::initFromNode(const TNode& model, SolverData* pData, EvaluatorSparseMatrix* pJacobian)
{
    startEntry(nullptr, pData, sc::ModelLevel::Main);
    _pJacobian = pJacobian;
    return parseNRModelFromNode(model);
}

// A document of another kind than the entry's: refused as a model object
// refuses a text of another kind, naming the kind and the factory of the
// solver that reads it.
bool XmlModelReader::failOtherKind(const char* refusal, int type, bool complex)
{
    // Example: "Numeric domain is not specified!" is kept as it is, while "Model type is not NR"
    // gets a ".". The first @@ joins the refusal and its stop.
    const std::string kind = sc::modelKindOf(type, complex, sc::xmlModelTypes);
    const char* stop = std::string_view(refusal).ends_with('!') ? "" : ".";
    return fail("@@ The document is a @ model: read it with a solver made by @ [MS.OtherModelKind]", refusal, stop,
                kind.c_str(), sc::solverFactoryOf(type, complex));
}

template <typename TNode>
bool XmlModelReader::checkModelTypeAndDomain(const TNode& root, const char* type)
{
    const td::StringExt* pType = root.getAttribValueStrPtr("type");
    if (!pType)
        return fail("Undefined model type!");
    const td::StringExt* pDomain = root.getAttribValueStrPtr("domain");
    // Without a domain a document is real: a complex one says so.
    const bool complex = isText(pDomain, "cmplx");
    // Negative for a type text that no model kind has, such as XY. That case is refused with the
    // list of kinds, not as another kind.
    const int documentType = sc::modelTypeOf(std::string_view(pType->c_str(), pType->length()), sc::xmlModelTypes);
    if (documentType < 0)
        return fail("Model type is not @: the type of a model is NR, WLS, ODE or DAE, not @ [@ML.WrongModelType]", type,
                    *pType);
    // A known kind that differs from the entry's kind, for example an ODE document read by the NR
    // entry.
    if (!isText(pType, type))
        return failOtherKind(("Model type is not " + std::string(type)).c_str(), documentType, complex);
#if SL_COMPLEX
    // Complex build: a missing or real domain is another kind's document. Any other text than
    // cmplx is refused plainly.
    if (!pDomain)
        return failOtherKind("Numeric domain is not specified!", documentType, false);
    if (isText(pDomain, "real"))
        return failOtherKind("Numeric type is not 'cmplx'", documentType, false);
    if (!complex)
        return fail("Numeric type is not 'cmplx'");
#else
    // Real build: cmplx is another kind's document, and an absent domain counts as real. Any other
    // text is refused plainly.
    if (complex)
        return failOtherKind("Numeric type is not 'real'", documentType, true);
    if (pDomain && !isText(pDomain, "real"))
        return fail("Numeric type is not 'real'");
#endif
    if (const td::StringExt* pDesc = root.getAttribValueStrPtr("desc"))
        *_pSolverData->pModelDesc = td::String(pDesc->c_str(), pDesc->length());
    // A precision of 0 or less could never be met: as if there were none.
    const td::StringExt* pEps = root.getAttribValueStrPtr("eps");
    // Stays 0 unless readPrecision sets it. The last argument is false only for ODE.
    double eps = 0;
    if (!readPrecision(pEps, eps, std::string_view(type) != "ODE"))
        return fail("The eps of the model is not a number: @", *pEps);
    _pSolverData->eps = eps;
    // maxIter is read last, and its result is the result of the whole check.
    return readIterationLimit(root.getAttribValueStrPtr("maxIter"), "the model", _pSolverData->maxIter);
}

template <typename TNode>
bool XmlModelReader::parseNRModelFromNode(const TNode& model)
{
    // Statistics are read before the generators, since each generator name is checked against
    // them. The generators are read before the variables and parameters.
    if (!checkSections(model, ModelKind::NR) || !parseStats(model) || !parseRndGenerators(model) ||
        !parseVarsAndParams(model.getChildNode("Vars"), model.getChildNode("Params")))
        return false;
    const TNode nlEqs = model.getChildNode("NLEqs");
    if (nlEqs.isEnd())
        return fail("Missing NLEqs node!");
    const TNode eq = nlEqs.getChildNode("Eq");
    if (eq.isEnd())
        return fail("Missing Eq node in NLEqs!");
    const unsigned nEquations = eq.getCounter();
    // In derivative test mode, any count of equations is accepted.
    if (!solver().isDerivTestMode() && nEquations != unsigned(_nVars))
    {
        fail("Detected @ variables and @ equations!", _nVars, nEquations);
        // Explained by symbol, with surplus equations reported.
        explainSectionCount(model, {{"NLEqs"}}, true, true);
        return false;
    }
    _nEquations = nEquations;
    reserveEquations('F', nEquations);
    // The equation programs are written after every equation has been parsed, and before the
    // groups and initial models are read.
    return parseNLEquations(eq, 'F') && writeEquationPrograms() && parseGroups(model) && parseInitModels(model);
}

template <typename TNode>
bool XmlModelReader::parseWLSModel(const TNode& model, dense::DiagMatrix<double>& weights)
{
    if (!checkModelTypeAndDomain(model, "WLS") || !checkSections(model, ModelKind::WLS) || !parseStats(model) ||
        !parseRndGenerators(model) || !parseVarsAndParams(model.getChildNode("Vars"), model.getChildNode("Params")))
        return false;
    const TNode measEqs = model.getChildNode("MeasEqs");
    if (measEqs.isEnd())
        return fail("MeasEqs node is not specified! Missing MeasEqs tag!");
    const TNode eq = measEqs.getChildNode("Eq");
    if (eq.isEnd())
        return fail("No measurement equations");
    // Only the measurements count; with conjugate variables a variable is
    // one declared unknown.
    const unsigned nMeasurements = eq.getCounter();
    // Example: 6 variable symbols with conjugates make 3 unknowns, so 4 measurements pass.
    const unsigned nUnknowns = unsigned(solver()._conjVars ? _nVars / 2 : _nVars);
    if (nMeasurements < nUnknowns)
    {
        fail("Number of equations < number of variables: @ measurements for @ variables", nMeasurements, nUnknowns);
        // Explained by declared variable, with the constraints counted as equations and no surplus
        // reported.
        explainSectionCount(model, {{"MeasEqs"}, {"ECs"}}, false, false);
        return false;
    }
    _nEquations = nMeasurements;
    // The weights are reserved before parseNLEquations fills them with one weight per measurement.
    weights.reserve(int(nMeasurements));
    const TNode constraint = model.getChildNode("ECs").getChildNode("Eq");
    reserveEquations('H', nMeasurements);
    reserveEquations('E', constraint.getCounter());
    return parseNLEquations(eq, 'H', &weights) && parseNLEquations(constraint, 'E') && writeEquationPrograms() &&
           parseGroups(model) && parseInitModels(model);
}

template <typename TNode>
bool XmlModelReader::parseGroups(const TNode& model)
{
    CompileTarget& target = solver();
    // Read in the order PreProc, Limits, PostProc, stopping at the first failure.
    return parsePreOrPostProcData(model, "PreProc", SolutionLocation::PreProc, target._preProc) && parseLimits(model) &&
           parsePreOrPostProcData(model, "PostProc", SolutionLocation::PostProc, target._postProc);
}

// The template is defined in this file, so each node type the reader uses is instantiated here.
template bool XmlModelReader::parseGroups(const XmlFileNode&);
template bool XmlModelReader::parseGroups(const XmlTextNode&);
template bool XmlModelReader::initFromNode(const XmlFileNode&, SolverData*, EvaluatorSparseMatrix*);
template bool XmlModelReader::initFromNode(const XmlTextNode&, SolverData*, EvaluatorSparseMatrix*);
} // namespace SL_NS
