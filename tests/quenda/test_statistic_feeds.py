"""Every line that feeds a statistic feeds its own values, in order, each
time its group runs: the statistic's functions after three solves agree
with numpy over every value the lines name."""
import numpy
import pytest
import Quenda

# Each row: the feed lines of PostProc, and the values they feed in one run
# with x = k.
FEEDS = [
    (["st << 1"], lambda k: [1]),
    (["st << 1", "st << 2", "st << 3"], lambda k: [1, 2, 3]),
    (["st << 1; st << 2; st << 3"], lambda k: [1, 2, 3]),
    (["st << 5", "st << 7 << 8"], lambda k: [5, 7, 8]),
    (["st << 7 << 8", "st << 5"], lambda k: [7, 8, 5]),
    (["st << x", "st << 2*x << x^2", "st << -x; st << 10"], lambda k: [k, 2 * k, k * k, -k, 10]),
]


def model_text(lines):
    feeds = "\n".join("  " + line for line in lines)
    return f"""Header:
end
Model [type = NL]
Vars
  x = 0
Params
  k = 1
  n = 0; mean = 0; v = 0; sd = 0; low = 0; high = 0
Stats
  st
NLEs
  x = k
PostProc
{feeds}
  mean = avg(st); v = var(st); sd = dev(st); low = smin(st); high = smax(st)
end
"""


@pytest.mark.parametrize("lines, fed", FEEDS, ids=[" | ".join(lines) for lines, _ in FEEDS])
def test_every_feed_line_feeds_its_values_each_run(lines, fed):
    model = Quenda.createRealStaticModel(Quenda.StaticProblem.NLE)
    try:
        assert model.initFromString(model_text(lines))
        index, value = Quenda.UintVector(1), Quenda.DoubleVector(1)
        index[0] = model.getParameterIndex("k")
        values = []
        for k in (1, 2, 3):
            value[0] = k
            assert model.setParameterValues(index, value)
            assert model.getSolverInterface().solve() == Quenda.Solution.OK
            values += fed(k)
            got = dict(zip(map(str, model.getParameterNames()), model.getAllParameterValues()))
            reference = numpy.array(values, dtype=float)
            assert got["mean"] == pytest.approx(numpy.mean(reference), abs=1e-12)
            # var divides by n, dev by n - 1 (0 for a single value)
            assert got["v"] == pytest.approx(numpy.var(reference), abs=1e-12)
            if len(values) > 1:
                assert got["sd"] == pytest.approx(numpy.std(reference, ddof=1), abs=1e-12)
            assert got["low"] == numpy.min(reference)
            assert got["high"] == numpy.max(reference)
    finally:
        model.release()
