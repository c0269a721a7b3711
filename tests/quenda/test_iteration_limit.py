"""The iteration limit of a solve from each place that states it: the text's
header, the Model line, the create function's argument and its Python
default, and what 0 and a missing value mean in each."""
import ctypes

import pytest
import Quenda

# x^2 = 2 from 1 with a precision no residual reaches (next to the root the
# residual stays about 4e-16): the solve runs to its limit, and IterPostP
# counts the iterations.
TEXT = """Header:
{header}
end
Model [type = NL, eps = 1e-300{attribute}]
Vars
  x = 1
Params
  n = 0
NLEs
  x^2 = 2
IterPostP
  n = totIter#
end
"""

TOO_SMALL = "Too small value for maxIter! Using default value for maxIter!"
TOO_LARGE = "the iteration limit (maxIter) is above 65535, the largest a solver holds [MS.MaxIterTooLarge]"
NEGATIVE = "the iteration limit (maxIter) cannot be negative [@ML.MaxIterNegative]"
DEFAULT = ()  # the create function called without maxIter
LIBC = ctypes.CDLL(None)


def printed(capfd):
    """What the console logger printed; it writes through C's buffered output."""
    LIBC.fflush(None)
    return capfd.readouterr().out


@pytest.mark.parametrize(
    "header, attribute, argument, limit, message",
    [
        # the create function: its argument, 1000 from Python without one, 200 for 0
        ("", "", DEFAULT, 1000, None),
        ("", "", (7,), 7, None),
        ("", "", (0,), 200, None),
        # the Model line replaces the argument; 0 gives 100
        ("", ", maxIter = 5", (9,), 5, None),
        ("", ", maxIter = 0", DEFAULT, 100, None),
        ("", ", maxIter = 65536", DEFAULT, None, TOO_LARGE),
        ("", ", maxIter = 65537", DEFAULT, None, TOO_LARGE),
        ("", ", maxIter = -1", DEFAULT, None, NEGATIVE),
        # the header replaces both; below 2 it is ignored with a warning
        ("maxIter = 7", ", maxIter = 5", DEFAULT, 7, None),
        ("maxIter = 0", ", maxIter = 5", DEFAULT, 5, TOO_SMALL),
        ("maxIter = 1", "", DEFAULT, 1000, TOO_SMALL),
        ("maxIter = 65536", "", DEFAULT, None, TOO_LARGE),
    ],
)
def test_the_limit_a_solve_runs_to(header, attribute, argument, limit, message, capfd):
    model = Quenda.createRealStaticModel(Quenda.StaticProblem.NLE, Quenda.getConsoleLogger(), *argument)
    loaded = model.initFromString(TEXT.format(header=header, attribute=attribute))
    assert loaded == (limit is not None)
    if loaded:
        assert model.getSolverInterface().solve() == Quenda.Solution.MaximumIteration
        assert model.getAllParameterValues()[0] == limit
    if message:
        assert message in printed(capfd)
    model.release()


def test_an_argument_above_the_largest_limit_makes_no_model(capfd):
    with pytest.raises(RuntimeError):
        Quenda.createRealStaticModel(Quenda.StaticProblem.NLE, Quenda.getConsoleLogger(), 65536)
    assert TOO_LARGE in printed(capfd)
