// The Init section of an XML model: child models, each read into a child
// solver that its parent solves first on every solve. A child shares its
// parent's parameters (copied on each solve) and writes the parent's
// symbols through names beginning with "base.". It reads the settings of a
// SubModel line that it can honour, checked as there, and refuses the
// others rather than pass over them.
#include <compile/CompileTarget.h>
#include <expr/SolverData.h>
#include <sc/ModelType.h>
#include <sc/Precision.h>
#include <sc/SubModelDomain.h>
#include <xml/XmlModelReader.h>
#include <xml/XmlText.h>

#include <string>
#include <string_view>

namespace SL_NS
{
namespace
{
// The model type of a child's type text (sc::modeltype), which may also be
// model text's NL; -1 for any other word.
int childModelType(const td::StringExt& type)
{
    const std::string_view word(type.c_str(), type.length());
    return word == sc::textModelTypes[sc::modeltype::NL] ? sc::modeltype::NL : sc::modelTypeOf(word, sc::xmlModelTypes);
}

// The settings of a SubModel line that no child honours, and why.
struct UnreadSetting
{
    const char* name;
    const char* why;
};

constexpr UnreadSetting s_unreadSettings[] = {
    {"copyPars", "it shares every parameter of its parent"},
    {"method", "it is solved by Newton-Raphson and integrates nothing"},
    {"reInit", "a model written as XML runs no repetitions"},
    {"initMain", "it is solved before its parent at every solve"},
    {"simplify", "a model written as XML is always simplified"},
    {"pivot", "its solver chooses the pivots"},
};
} // namespace

template <typename TNode>
bool XmlModelReader::parseInitModels(const TNode& model)
{
    const TNode child = model.getChildNode("Init").getChildNode("Model");
    if (child.isEnd())
        return true;
    _pSolverData->location = SolutionLocation::Init;
    if (_depth >= maxInitNesting)
        return fail("Init (child) models nested deeper than @ levels!", maxInitNesting);
    solver()._subModels.reserve(solver()._subModels.size() + child.getCounter());
    unsigned k = 0;
    for (TNode it = child; !it.isEnd(); ++it, ++k)
    {
        if (!initChildModel(it, k))
        {
            _pSolverData->setEqErrorNo(k);
            _pSolverData->location = SolutionLocation::Other;
            return false;
        }
    }
    _pSolverData->location = SolutionLocation::Other;
    return true;
}

template <typename TNode>
bool XmlModelReader::readChildSettings(const TNode& model, ChildSettings& settings)
{
    const td::StringExt* pName = model.getAttribValueStrPtr("name");
    if (!pName)
        return fail("Init (child) model without name");
    if (!declarableModelName(*pName))
        return false;
    settings.pName = pName;
    settings.pType = model.getAttribValueStrPtr("type");
    if (!settings.pType)
        return fail("Missing type for init (child) model with name= '@'", *pName);
    const td::StringExt* pDomain = model.getAttribValueStrPtr("domain");
    if (!pDomain)
        return fail("Missing domain for init (child) model with type='@' and name= '@'", *settings.pType, *pName);
    if (!isText(pDomain, "real") && !isText(pDomain, "cmplx"))
        return fail("Unknown domain of child model @: @; the domain is real or cmplx [@ML.WrongDomain]", *pName,
                    *pDomain);
    // The root's domain is the build's: the root check refused any other.
    constexpr sc::Domain parentDomain = isComplexBuild ? sc::Domain::Complex : sc::Domain::Real;
    if (const char* key =
            sc::subModelDomainFault(parentDomain, isText(pDomain, "cmplx") ? sc::Domain::Complex : sc::Domain::Real))
        return fail("The domain of child model @ is @, but a child model is solved in the domain of its parent (@) [@]",
                    *pName, *pDomain, isComplexBuild ? "cmplx" : "real", key);
    for (const UnreadSetting& setting : s_unreadSettings)
        if (model.getAttribValueStrPtr(setting.name))
            return fail("The child model @ sets @, which a child model cannot honour: @", *pName, setting.name,
                        setting.why);
    const td::StringExt* pEps = model.getAttribValueStrPtr("eps");
    if (!readPrecision(pEps, settings.eps, true))
        return fail("The eps of child model @ is not a number: @ [@ML.WrongEpsType]", *pName, *pEps);
    if (settings.eps == 0)
        settings.eps = sc::defaultPrecision;
    if (!readIterationLimit(model.getAttribValueStrPtr("maxIter"), "child model " + std::string(pName->c_str()),
                            settings.maxIter))
        return false;
    return readFlag(model, "alwaysOn", settings.alwaysOn);
}

template <typename TNode>
bool XmlModelReader::initChildModel(const TNode& model, unsigned k)
{
    ChildSettings settings;
    if (!readChildSettings(model, settings))
        return false;
    const td::StringExt& name = *settings.pName;
    const td::StringExt& type = *settings.pType;
    const int modelType = childModelType(type);
    if (modelType < 0)
        return fail("Cannot create solver of type='@' for model name= '@': the type of a model is NR (or NL), WLS, "
                    "ODE or DAE [@ML.WrongModelType]",
                    type, name);
    // Only a Newton-Raphson model can be read as a child.
    if (modelType != 0)
        return fail("Cannot initialize child solver of type='@' for model name= '@'", type, name);
    CompileTarget& parent = solver();
    const auto number = static_cast<unsigned short>(_pSolverData->lineNo + 1 + k);
    // A limit of 0 is the solver's default, as on a SubModel line.
    sc::ISolver<Value>* pChild = parent.createSolver(_pSolverData->pLog, std::uint8_t(modelType),
                                                     unsigned(settings.maxIter), settings.eps, number);
    if (!pChild)
        return fail("Cannot create solver of type='@' for model name= '@'", type, name);
    parent._subModels.push_back(pChild);
    // Not the history values of a time-discretised parent.
    const unsigned nParentParams = unsigned(_nDeclaredParams);
    const bool alwaysOn = settings.alwaysOn;
    const auto compile = [&model, nParentParams, alwaysOn, this](CompileTarget& target, SolverData& data,
                                                                 EvaluatorSparseMatrix& jacobian) {
        target.shareParentParams(nParentParams);
        data.alwaysOn = alwaysOn;
        XmlModelReader reader(target, _depth + 1);
        const bool ok = reader.initFromNode(model, &data, &jacobian);
        reader.releaseRes();
        return ok;
    };
    if (!parent.compileChild(pChild, compile))
        return fail("Cannot initialize child solver of type='@' for model name= '@'", type, name);
    return true;
}

template bool XmlModelReader::parseInitModels(const XmlFileNode&);
template bool XmlModelReader::parseInitModels(const XmlTextNode&);
} // namespace SL_NS
