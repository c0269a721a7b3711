/*
 * Turns the key that a failed run logged into a short English sentence for the solver's error
 * text. The table is searched in order by string comparison, so the first entry with a matching
 * key gives the text, and a key the table lacks gives null. Several keys share one text, such as
 * the three non-positive dT keys. The key is shown after the text, so those entries can still be
 * told apart.
 */
#include <solvers/RunFailures.h>

#include <cstring>

namespace SL_NS
{
namespace
{
// One row of the table: the key as it is logged, and its short text. Both are string literals, so
// the pointers stay valid for the whole program.
struct RunFailure
{
    const char* key;
    const char* text;
};

// Short texts; the key, written after them, leads to the full sentence and
// the remedy in the guide's table of common errors.
constexpr RunFailure s_runFailures[] = {
    {"@SC.NoModelToSolve", "No model to solve: no model was read"},
    {"@SC.ErrFactorize", "Singular Jacobian at the start values"},
    {"@SC.ErrFactorizeSub", "Singular Jacobian of the sub-model at its start values"},
    {"@SC.FactorizationError", "Singular Jacobian during the iterations"},
    {"@SC.FactorErrorSubModel", "Singular Jacobian of the sub-model during its iterations"},
    {"@SC.DAEFactorizationError", "Singular Jacobian of the time step"},
    {"@SC.ResidualNotFinite", "An equation or measurement has no finite value where the solve or time step starts"},
    {"@SC.LUSolveError", "No Newton step: the linear system has no solution"},
    {"@SC.LUSolveErrorSubModel", "No Newton step of the sub-model: its linear system has no solution"},
    {"@SC.ResidualNotFiniteAfterStep", "An equation or measurement has no finite value after a step"},
    {"@CE.WLSEErrorSolve", "The normal equations of the measurements have no solution"},
    {"@CE.WLSECDependent", "The equality constraints depend on each other or contradict each other"},
    {"@SC.EmptyJacobian", "The equations depend on no variable"},
    {"@SC.EmptyJacSubModel", "The sub-model's equations depend on no variable"},
    {"@SC.MaxIterLimit", "No solution within maxIter iterations"},
    {"@SC.MaxIterLimitSubModel", "The sub-model finds no solution within its maxIter iterations"},
    {"@SC.TooManyLimitPasses", "The limit groups keep moving the solution"},
    {"@SC.Oscillation", "The iterations oscillate"},
    {"@SC.NoImprovement", "The iterations diverge"},
    {"@SC.CannotSolveSubModel", "The sub-model cannot be solved"},
    {"@SC.ZeroOrNegDeltaT", "The time step dT is not positive and finite"},
    {"@SC.WrongDTForDAE", "The time step dT is not positive and finite"},
    {"@SC.WrongDTForODE", "The time step dT is not positive and finite"},
    {"@SC.TimeNotFinite", "A time is not a finite number"},
    {"@SC.StepAfterFailedReset", "The last reset failed: no step until a reset succeeds"},
    {"@SC.ODEStateNotFinite", "A state became infinite or not a number in the step"},
    {"@SC.NoConsumer", "A run over a time range needs a consumer for its points"},
    {"@SC.EndBeforeStart", "The time range ends before it starts"},
    {"@SC.TooManyTimeSteps", "The time range holds more steps than a run counts (2^53)"},
    {"@SC.NoTimeSteps", "A static model has no time steps"},
};
} // namespace

// Solver::getLastErrorStr calls this only when a run failure is stored, so the key it passes is
// never null there.
const char* runFailureText(const char* key)
{
    // This is a linear scan of about thirty entries. It runs only when an error text is built, not
    // during a solve.
    for (const RunFailure& f : s_runFailures)
        if (std::strcmp(f.key, key) == 0)
            return f.text;
    // The caller then shows the bare key, so a key added to a log without an entry here still
    // reaches the host.
    return nullptr;
}
} // namespace SL_NS
