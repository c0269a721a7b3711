// The exported model factories: a solver by problem kind, wrapped in a
// model object, and the process-wide vocabulary filled before its first load.
#include "DynamicSolver.h"
#include "StaticSolver.h"

#include <sc/ModelFactory.h>
#include <sc/ModelType.h>
#include <sc/SCLib.h>
#include <sc/SolverFactory.h>

#include <complex>
#include <cstdint>

namespace
{
using Cmplx = std::complex<double>;

void logKey(sc::ILog* pLog, const char* key)
{
    if (pLog)
        pLog->translateAndAdd(key, sc::ILog::Type::Error);
}

// The solver library's factories behind one signature; the differential
// kind has no iteration limit.
sc::ISolver<double>* makeDblNRSolver(sc::ILog* pLog, unsigned maxIter)
{
    return sc::createDblNRSolver(pLog, int(maxIter));
}

sc::ISolver<double>* makeDblWLSSolver(sc::ILog* pLog, unsigned maxIter)
{
    return sc::createDblWLSSolver(pLog, int(maxIter));
}

sc::ISolver<Cmplx>* makeCmplxNRSolver(sc::ILog* pLog, unsigned maxIter)
{
    return sc::createCmplxNRSolver(pLog, int(maxIter));
}

sc::ISolver<Cmplx>* makeCmplxWLSSolver(sc::ILog* pLog, unsigned maxIter)
{
    return sc::createCmplxWLSSolver(pLog, int(maxIter));
}

sc::ISolver<double>* makeDblDAESolver(sc::ILog* pLog, unsigned maxIter)
{
    return sc::createDblDAESolver(pLog, int(maxIter));
}

sc::ISolver<double>* makeDblODESolver(sc::ILog* pLog, unsigned) { return sc::createDblODESolver(pLog); }

// A problem kind: how its model object makes a solver, and the model type
// of the texts it reads: an integrator reads the texts of its own method
// only, an ODE text is no DAE text stepped by the trapezoid.
template <typename Model>
struct Kind
{
    typename Model::SolverMaker makeSolver = nullptr;
    std::uint8_t modelType = sc::modeltype::undefined;
};

// No solver for a value outside the enumeration.
Kind<StaticSolver<double>> realStaticKind(sc::IStatic::Problem problem)
{
    switch (problem)
    {
    case sc::IStatic::Problem::NLE: return {makeDblNRSolver, sc::modeltype::NL};
    case sc::IStatic::Problem::WLS: return {makeDblWLSSolver, sc::modeltype::WLS};
    }
    return {};
}

Kind<StaticSolver<Cmplx>> cmplxStaticKind(sc::IStatic::Problem problem)
{
    switch (problem)
    {
    case sc::IStatic::Problem::NLE: return {makeCmplxNRSolver, sc::modeltype::NL};
    case sc::IStatic::Problem::WLS: return {makeCmplxWLSSolver, sc::modeltype::WLS};
    }
    return {};
}

Kind<DynamicSolver> realDynamicKind(sc::IDynamic::Problem problem)
{
    switch (problem)
    {
    case sc::IDynamic::Problem::ODE: return {makeDblODESolver, sc::modeltype::ODE};
    case sc::IDynamic::Problem::DAE: return {makeDblDAESolver, sc::modeltype::DAE};
    }
    return {};
}

template <typename Model>
Model* createModel(const Kind<Model>& kind, sc::ILog* pLog, unsigned maxIter)
{
    const typename Model::SolverMaker makeSolver = kind.makeSolver;
    if (!makeSolver)
    {
        logKey(pLog, "MS.UnknownProblem");
        return nullptr;
    }
    if (maxIter > sc::maxIterationLimit)
    {
        logKey(pLog, "MS.MaxIterTooLarge");
        return nullptr;
    }
    // Every model asks: the fill is locked and keeps what an earlier one
    // made, so hosts and models may fill at once, in any order.
    sc::fillDefaultVocabulary();
    // 0: the caller gives no limit
    if (maxIter == 0)
        maxIter = defaultIterationLimit;
    // A kind whose solver is not built yet gives null; the solver library
    // has logged it.
    typename Model::Solver* pSolver = makeSolver(pLog, maxIter);
    if (!pSolver)
        return nullptr;
    try
    {
        return new Model(makeSolver, pSolver, maxIter, kind.modelType);
    }
    catch (...)
    {
        pSolver->release();
        throw;
    }
}
} // namespace

namespace sc
{
IRealStaticModel* createRealStaticModel(IStatic::Problem problem, ILog* pLog, unsigned maxIter)
{
    return createModel(realStaticKind(problem), pLog, maxIter);
}

ICmplxStaticModel* createCmplxStaticModel(IStatic::Problem problem, ILog* pLog, unsigned maxIter)
{
    return createModel(cmplxStaticKind(problem), pLog, maxIter);
}

IRealDynamicModel* createRealDynamicModel(IDynamic::Problem problem, ILog* pLog, unsigned maxIter)
{
    return createModel(realDynamicKind(problem), pLog, maxIter);
}
} // namespace sc
