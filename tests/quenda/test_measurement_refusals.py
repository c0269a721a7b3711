"""A measurement model the engine cannot solve names its cause, checked against numpy.

Random linear models x0 .. x7 with integer rows that leave one direction v free (each row is
orthogonal to v), their unknowns in units 1e-4 .. 1e4 apart, weights 1e-2 .. 1e6 apart, with
and without a constraint: refused naming a variable whose component in numpy's null space of
the rows as written is not zero. The same rows with one entry moved by d = 1e-8 .. 1e-11 fix
every variable (numpy's smallest singular value is d's size, far above rounding) through a
condition the normal equations cannot hold: refused with that condition's decade, not as a
missing measurement. Moved by 1e-3, and weighed 1e-1 .. 1e2, they solve to numpy's weighted least
squares.
"""
import re
import subprocess
import sys

import numpy as np

N = 8
ROWS = 12
LINE = re.compile(r"^Error! (.*) \[(@[A-Za-z.]+)\]$")


def free_direction_rows(rng):
    """Rows with integer entries orthogonal to an integer v on three unknowns, and v."""
    support = rng.choice(N, 3, replace=False)
    v = np.zeros(N, dtype=np.int64)
    v[support] = rng.choice([-2, -1, 1, 2], 3)
    pivot = support[0]
    v[pivot] = 1
    rows = []
    while len(rows) < ROWS + 1:
        h = rng.integers(-3, 4, N) * (rng.random(N) < 0.5)
        h[pivot] = 0
        h[pivot] = -(h @ v)
        if np.any(h):
            rows.append(h)
    return np.array(rows, dtype=float), v, pivot


def text(H, z, w, scale, constraint=None, eps=1e-10):
    lines = ["Header:", "end", f"Model [type = WLS, eps = {eps:.17g}]", "Vars"]
    lines += [f"  x{j} = 0" for j in range(N)]
    lines.append("WLSEs")

    def equation(h, value):
        terms = " ".join(f"{h[j] * scale[j]:+.17g}*x{j}" for j in range(N) if h[j] != 0)
        return f"  {terms} = {value:.17g}"

    lines += [equation(h, zk) + f" [w = {wk:.17g}]" for h, zk, wk in zip(H, z, w)]
    if constraint is not None:
        lines += ["ECs", equation(constraint, 0.0)]
    return "\n".join(lines + ["end", ""])


def solve_all(texts):
    """Per text: the solution status, the (sentence, key) of each error and the values."""
    script = """
import sys, Quenda
for text in sys.stdin.read().split("\\f"):
    model = Quenda.createRealStaticModel(Quenda.StaticProblem.WLS, Quenda.getConsoleLogger())
    assert model.initFromString(text)
    status = model.getSolverInterface().solve()
    print("status", int(status), *[repr(v) for v in model.getVariableValues()], flush=True)
    model.release()
"""
    done = subprocess.run([sys.executable, "-c", script], input="\f".join(texts), capture_output=True,
                          text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    results, errors = [], []
    for line in done.stdout.splitlines():
        if line.startswith("status"):
            words = line.split()
            results.append((int(words[1]), errors, np.array([float(v) for v in words[2:]])))
            errors = []
        else:
            match = LINE.match(line)
            assert match, line
            errors.append(match.groups())
    return results


def named(errors, key):
    """The variable (its index) and the sentence of the error with key."""
    for sentence, k in errors:
        if k == key:
            return int(re.search(r"\bx(\d+)\b", sentence).group(1)), sentence
    raise AssertionError(f"no {key} in {errors}")


def columns_at_unit_norm(H, scale):
    A = H * scale
    return A / np.linalg.norm(A, axis=0)


def test_a_variable_named_undetermined_lies_in_the_free_direction():
    texts, checks = [], []
    for seed in range(24):
        rng = np.random.default_rng(seed)
        H, v, _ = free_direction_rows(rng)
        scale = 10.0 ** rng.uniform(-4, 4, N)
        w = 10.0 ** rng.integers(-2, 7, ROWS)
        constraint = H[ROWS] if seed % 2 else None
        texts.append(text(H[:ROWS], rng.uniform(-1, 1, ROWS), w, scale, constraint))
        # The null space of the rows as written, scaled columns (a scale changes no component's
        # being zero); each row of it is a variable's share of the free directions.
        A = columns_at_unit_norm(H if constraint is not None else H[:ROWS], scale)
        _, sigma, vt = np.linalg.svd(A)
        rank = int(np.sum(sigma > 1e-12 * sigma[0]))
        shares = np.linalg.norm(vt[rank:].T, axis=1)
        checks.append((seed, shares))
    for (seed, shares), (status, errors, _) in zip(checks, solve_all(texts)):
        assert status == 7, (seed, errors)
        variable, _ = named(errors, "@CE.WLSEUndetermined")
        # Some variables are fixed, so naming one of them would be caught here.
        assert shares.min() < 1e-12, (seed, shares)
        assert shares[variable] > 1e-6, (seed, variable, shares)


def test_a_condition_beyond_the_normal_equations_is_named_as_such():
    texts, checks = [], []
    for seed in range(16):
        rng = np.random.default_rng(100 + seed)
        H, v, pivot = free_direction_rows(rng)
        H = H[:ROWS]
        scale = 10.0 ** rng.uniform(-4, 4, N)
        d = [1e-3, 1e-8, 1e-9, 1e-10, 1e-11][seed % 5] if seed % 4 else 1e-3
        H[0, pivot] += d
        z = rng.uniform(-1, 1, ROWS)
        # weights for the models that solve, whose estimate numpy's own rounding then holds to 1e-10
        w = np.ones(ROWS) if d < 1e-3 else 10.0 ** rng.integers(-1, 3, ROWS)
        least = np.linalg.lstsq(np.sqrt(w)[:, None] * (H * scale), np.sqrt(w) * z, rcond=None)[0]
        # eps bounds a step of a variable, whose size the units set
        texts.append(text(H, z, w, scale, eps=1e-10 * max(1.0, np.abs(least).max())))
        A = columns_at_unit_norm(H, scale)
        sigma = np.linalg.svd(A / np.linalg.norm(A, axis=1)[:, None], compute_uv=False)
        checks.append((seed, d, sigma, least))
    for (seed, d, sigma, least), (status, errors, x) in zip(checks, solve_all(texts)):
        # Every variable is fixed: the smallest singular value is far above rounding.
        assert sigma[-1] > 1e3 * np.finfo(float).eps * sigma[0], (seed, sigma)
        if d == 1e-3:
            assert status == 0, (seed, errors)
            assert np.allclose(x, least, rtol=1e-8, atol=1e-8 * np.abs(least).max()), (seed, x, least)
            continue
        assert status == 7, (seed, d, errors)
        assert all(key != "@CE.WLSEUndetermined" for _, key in errors), (seed, errors)
        _, sentence = named(errors, "@CE.WLSEIllConditioned")
        decade = int(re.search(r"condition above 1e(\d+)", sentence).group(1))
        # "above 1eK": K is at most the condition of the rows at unit norm, and near d's.
        assert 10.0 ** decade <= sigma[0] / sigma[-1], (seed, decade, sigma)
        assert decade >= -np.log10(d) - 2, (seed, decade, d)
