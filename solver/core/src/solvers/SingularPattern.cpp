// A Jacobian whose first factorisation fails may be singular for every
// value of the variables: its pattern of entries then tells which variables
// no equation determines and which equations add none, as the messages
// after a count of equations that does not match tell it.
#include <compile/StructureMessages.h>
#include <math/EquationStructure.h>
#include <solvers/NRSolver.h>

#include <string>
#include <vector>

namespace SL_NS
{
void NRSolver::explainSingularPattern() const
{
    if (!_pLog || _nVars <= 0)
        return;
    const auto n = std::uint32_t(_nVars);
    std::vector<int> rows, cols;
    _jacobian.collectPattern(rows, cols);
    // The entries by row: each row's columns after those of the rows before.
    std::vector<std::uint32_t> first(n + 1, 0);
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (std::uint32_t(rows[k]) < n && std::uint32_t(cols[k]) < n)
            ++first[std::uint32_t(rows[k]) + 1];
    for (std::uint32_t e = 0; e < n; ++e)
        first[e + 1] += first[e];
    std::vector<std::uint32_t> byRow(first[n]);
    std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (std::uint32_t(rows[k]) < n && std::uint32_t(cols[k]) < n)
            byRow[next[std::uint32_t(rows[k])]++] = std::uint32_t(cols[k]);
    math::Incidence incidence(n);
    for (std::uint32_t e = 0; e < n; ++e)
    {
        incidence.beginEquation();
        for (std::uint32_t k = first[e]; k < first[e + 1]; ++k)
            incidence.read(byRow[k]);
    }
    const math::StructureReport report = math::analyseStructure(incidence);
    if (report.isSquare())
        return;
    // A model text's rows name their lines; an XML model's their Eq elements.
    const bool byLine = !_fxOrigins.empty() && _fxOrigins.front().line != 0;
    StructureNames names;
    names.unknown = [this](std::uint32_t u) { return std::string(symbolName(int(u))); };
    names.equation = [this, byLine](std::uint32_t e) {
        const RowOrigin origin = e < _fxOrigins.size() ? _fxOrigins[e] : RowOrigin {0, e + 1};
        return byLine ? std::to_string(origin.line) : "NLEqs Eq# " + std::to_string(origin.number - 1);
    };
#if SL_COMPLEX
    if (_conjVars)
        names.conjugateOf = [](std::uint32_t u) { return u % 2 ? int(u) - 1 : -1; };
#endif
    if (byLine)
    {
        names.oneEquation = "line ";
        names.equations = "lines ";
    }
    for (const StructureMessage& m : describeStructure(report, names))
        _pLog->translateAndAdd(m.key, 0, 0, sc::ILog::Type::Error, m.first.c_str(),
                               m.second.empty() ? nullptr : m.second.c_str(), nullptr);
}
} // namespace SL_NS
