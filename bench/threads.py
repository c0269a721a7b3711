#!/usr/bin/env python3
"""The engine's default threads against one thread, on quiet cores and on cores that other
work holds, in one run.

    taskset -c 4-7 python3 bench/threads.py [--module-dir DIR] [--data DIR] [--cases ladder pf se]

Three cases, each run with `threads = 1` and with the default threads:

- ladder: a step of the non-linear RC ladder of 100,000 cells (bench/dynamic/rc_ladder.py),
  trapezoid, dTime 1e-4;
- pf: the power flow of case9241pegase solved again from the flat start, the model kept
  (../shared/bench/powerflow);
- se: the state estimation of case9241pegase solved again from the flat start
  (../shared/bench/stateestimation);

under three loads of the cores this process may run on (N of them):

- (a) quiet: the engine alone;
- (b) busy: N busy processes, one on each core, started before the engine loads and stopped
  after its timed steps (each also stops itself after --busy-limit seconds);
- (c) copies: N copies of the engine running the same case at once.

Each run of a case is a process of its own that loads the model with each setting, takes one
untimed step of each and then times --steps steps (solves) of each, in turns, so that both
meet the same load. Under (c) each copy has one setting (the copies of one setting, then
those of the other), the copies start their timed steps together, and those done first go on
stepping until the last is done. There are --rounds runs, their steps pooled. The script
prints per case and load the median and the worst step of each setting in ms (under (c) over
all copies' steps) and the ratios default / one thread. With --control the second setting
is `threads = 1` as well: the ratios then show how far two runs of one setting differ on this
machine (the noise floor of the worst step), and no goal is checked. The goals: at most 1.1 under (b) and
(c), median and worst; under (a) at most 0.85 for the ladder (the power flow's quiet goals
are those of bench/powerflow.py, against its peer). Exit status 1 when a goal is missed. The
module is imported from build/release/bin unless --module-dir says otherwise. Never run by
the tests.
"""
import argparse
import json
import os
import pathlib
import select
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
LADDER_CELLS = 100_000
LADDER_STEP = 1e-4
# ratio default / one thread: (median, worst) per load
GOALS = {"busy": 1.1, "copies": 1.1}
QUIET_GOALS = {"ladder": 0.85}
LOADS = ("quiet", "busy", "copies")
PHASE_LIMIT = 600.0  # seconds a run may take, load and compile included


def model_text(case, threads, data):
    if case == "ladder":
        sys.path.insert(0, str(HERE / "dynamic"))
        import rc_ladder
        text = rc_ladder.model_text(LADDER_CELLS, "Trapez", LADDER_STEP, True)
    else:
        folder = "powerflow" if case == "pf" else "stateestimation"
        text = (pathlib.Path(data) / folder / "case9241pegase" / "model.txt").read_text()
    if threads == 1:
        text = text.replace("Header:\n", "Header:\n  threads = 1\n", 1)
    return text


# The settings a run compares: one thread, the default threads, and one thread again as the
# control's second side.
THREADS = {"1": 1, "0": 0, "c": 1}


def load(Quenda, case, setting, data):
    """The case's model with the setting's threads and its step."""
    text = model_text(case, THREADS[setting], data)
    if case == "ladder":
        model = Quenda.createRealDynamicModel(Quenda.DynamicProblem.DAE)
        assert model.initFromString(text), "ladder not loaded"
        solver = model.getSolverInterface()
        assert solver.reset(0.0)

        def step():
            assert solver.step(1) == Quenda.Solution.OK
    else:
        problem = Quenda.StaticProblem.NLE if case == "pf" else Quenda.StaticProblem.WLS
        model = Quenda.createRealStaticModel(problem)
        assert model.initFromString(text), f"{case} not loaded"
        solver = model.getSolverInterface()
        start = model.getVariableValues().copy()

        def step():
            model.setVariableValues(start)
            assert solver.solve() == Quenda.Solution.OK
    return model, step


def worker(case, settings, steps, module_dir, data):
    """Loads the case once per thread setting, takes a step of each, says "ready", waits for a
    line on stdin, then times the settings' steps in turns (each first every other time) and
    prints their times in ms; it goes on stepping until the next line."""
    sys.path.insert(0, module_dir)
    import Quenda

    models = {setting: load(Quenda, case, setting, data) for setting in settings}
    for _, step in models.values():
        step()
    print("ready", flush=True)
    sys.stdin.readline()
    times = {setting: [] for setting in settings}
    for k in range(steps):
        for setting in settings if k % 2 == 0 else reversed(settings):
            t0 = time.perf_counter()
            models[setting][1]()
            times[setting].append(1e3 * (time.perf_counter() - t0))
    print(json.dumps(times), flush=True)
    # Copies that are done keep their cores busy until the last is done.
    while not select.select([sys.stdin], [], [], 0)[0]:
        for _, step in models.values():
            step()
    for model, _ in models.values():
        model.release()


def start_busy(cores, limit):
    """One busy process on each core, each stopping itself after limit seconds."""
    loop = f"import time\nend = time.monotonic() + {limit}\nwhile time.monotonic() < end:\n    pass\n"
    busy = []
    for core in cores:
        p = subprocess.Popen([sys.executable, "-c", loop])
        os.sched_setaffinity(p.pid, {core})
        busy.append(p)
    return busy


def stop(processes):
    for p in processes:
        if p.poll() is None:
            p.kill()
    for p in processes:
        p.wait()


def read_line(p, deadline):
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("a run took longer than its limit")
        ready, _, _ = select.select([p.stdout], [], [], left)
        if ready:
            line = p.stdout.readline()
            if not line:
                p.stderr.seek(0)
                raise RuntimeError(f"a run ended early: {p.stderr.read()[-500:]}")
            return line


def run(case, settings, load, cores, args):
    """Per setting, the step times (ms) under one load; all copies' under (c)."""
    copies = len(cores) if load == "copies" else 1
    command = [sys.executable, __file__, "--worker", case, ",".join(settings), str(args.steps),
               args.module_dir, args.data]
    deadline = time.monotonic() + PHASE_LIMIT
    workers, busy = [], []
    try:
        if load == "busy":
            busy = start_busy(cores, min(args.busy_limit, PHASE_LIMIT))
        for _ in range(copies):
            errors = tempfile.TemporaryFile("w+")
            workers.append(subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            stderr=errors, text=True))
            workers[-1].stderr = errors
        for w in workers:
            read_line(w, deadline)
        for w in workers:
            w.stdin.write("go\n")
            w.stdin.flush()
        times = {setting: [] for setting in settings}
        for w in workers:
            for setting, steps in json.loads(read_line(w, deadline)).items():
                times[setting] += steps
        for w in workers:
            w.stdin.write("stop\n")
            w.stdin.flush()
        for w in workers:
            w.wait(max(deadline - time.monotonic(), 1))
        return times
    finally:
        stop(busy)
        stop(workers)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--worker", nargs=5, metavar=("CASE", "SETTINGS", "STEPS", "MODULE_DIR", "DATA"),
                        help=argparse.SUPPRESS)
    parser.add_argument("--cases", nargs="+", choices=("ladder", "pf", "se"), default=["ladder", "pf", "se"])
    parser.add_argument("--loads", nargs="+", choices=LOADS, default=list(LOADS))
    parser.add_argument("--steps", type=int, default=30, help="timed steps (solves) per run")
    parser.add_argument("--rounds", type=int, default=3, help="runs of each case and load, their steps pooled")
    parser.add_argument("--busy-limit", type=float, default=300.0,
                        help="seconds after which a busy process stops itself")
    parser.add_argument("--control", action="store_true",
                        help="one thread against one thread: the noise floor of the ratios")
    parser.add_argument("--module-dir", default=str(ROOT / "build" / "release" / "bin"))
    parser.add_argument("--data", default=str(ROOT.parent / "shared" / "bench"),
                        help="the folder of the grids (powerflow/, stateestimation/)")
    args = parser.parse_args()
    if args.worker:
        case, settings, steps, module_dir, data = args.worker
        worker(case, settings.split(","), int(steps), module_dir, data)
        return 0
    # numpy and other libraries the module may pull in keep to one thread.
    for v in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
        os.environ[v] = "1"
    cores = sorted(os.sched_getaffinity(0))
    print(f"{len(cores)} cores ({','.join(map(str, cores))}); {args.rounds} x {args.steps} steps per setting; ms")
    second = "c" if args.control else "0"
    print(f"{'case':7} {'load':7} {'1 thread':>18} {'1 thread' if args.control else 'default':>18} {'ratio':>14}")
    print(f"{'':15} {'median':>9} {'worst':>8} {'median':>9} {'worst':>8} {'median':>7} {'worst':>6}")
    failures = []
    for case in args.cases:
        for load in args.loads:
            one, default = [], []
            for _ in range(args.rounds):
                # Side by side in one process; copies of the engine each with one setting.
                both = [["1", second]] if load != "copies" else [["1"], [second]]
                for settings in both:
                    times = run(case, settings, load, cores, args)
                    one += times.get("1", [])
                    default += times.get(second, [])
            m1, w1 = statistics.median(one), max(one)
            md, wd = statistics.median(default), max(default)
            rm, rw = md / m1, wd / w1
            print(f"{case:7} {load:7} {m1:9.1f} {w1:8.1f} {md:9.1f} {wd:8.1f} {rm:7.2f} {rw:6.2f}", flush=True)
            if args.control:
                continue
            if load in GOALS and max(rm, rw) > GOALS[load]:
                failures.append(f"{case} {load}: default / one thread {rm:.2f} median, {rw:.2f} worst,"
                                f" the goal {GOALS[load]}")
            if load == "quiet" and rm > QUIET_GOALS.get(case, float("inf")):
                failures.append(f"{case} quiet: default / one thread {rm:.2f}, the goal {QUIET_GOALS[case]}")
    for f in failures:
        print("goal missed:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
