#pragma once
// The exported solver of a model kind, for the tests and fuzz targets that
// read one model on more than one road.
#include <sc/SolverFactory.h>

#include <complex>
#include <string>
#include <type_traits>

namespace test
{
template <typename T>
using Factory = sc::ISolver<T>* (*)(sc::ILog*, int);

// The exported solver of a model kind ("NR", "WLS", "ODE" or "DAE") for
// values of type T.
template <typename T>
Factory<T> factoryOf(const std::string& type)
{
    if constexpr (std::is_same_v<T, double>)
    {
        if (type == "ODE")
            return [](sc::ILog* pLog, int) { return sc::createDblODESolver(pLog); };
        return type == "WLS" ? sc::createDblWLSSolver : type == "DAE" ? sc::createDblDAESolver : sc::createDblNRSolver;
    }
    else
    {
        if (type == "ODE")
            return [](sc::ILog* pLog, int) { return sc::createCmplxODESolver(pLog); };
        return type == "WLS"   ? sc::createCmplxWLSSolver
               : type == "DAE" ? sc::createCmplxDAESolver
                               : sc::createCmplxNRSolver;
    }
}
} // namespace test
