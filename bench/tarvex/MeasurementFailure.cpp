// The failure path of a measurement solve beside the solve of the same
// size, on the grids of MeasuredGrid.h (seeded): a lattice of 20,000 nodes
// with a constraint fixing the reference angle or without one, weights 1e12
// apart, the unknowns in units 1 or 12 decades apart; observable (they
// solve to their true state) or with all angles floating together (refused
// as undetermined). The same on a grid whose chords join any two nodes
// (no small separators: a factor fills as a dense matrix of a tenth of its
// size does), at 5,000 nodes unless --anywhere_nodes=N says otherwise
// (20,000: tens of seconds a solve or a refusal, with a constraint or without).
// Each iteration solves from the flat start; load and compile are outside
// the timing. Counters: status (0 OK, 7 refused), the key of a refusal
// (1 undetermined, 2 weights apart, 3 condition), iterations, the largest
// error of an angle, and the process's peak memory so far (run one case
// per process, --benchmark_filter, for its own).
#include "GridCase.h"
#include <CollectingLog.h>
#include <MeasuredGrid.h>
#include <benchmark/benchmark.h>
#include <solvers/WLSSolver.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>

namespace
{
using namespace slDbl;

int s_anywhereNodes = 5000;

struct Grid
{
    test::MeasuredGrid grid;
    test::CollectingLog log;
    sc::Naming naming;
    cnt::SafeFullVector<td::Variant> header;
    std::unique_ptr<sc::TokenizedModel> model;
    WLSSolver solver {&log, 100, 1e-6};
    bool ok = false;

    explicit Grid(const test::MeasuredGridShape& shape)
        : grid(test::measuredGrid(shape))
    {
        test::fillVocabulary();
        model = std::make_unique<sc::TokenizedModel>(&log, header, bench::LoadedCase<WLSSolver>::identity, naming, 0);
        ok = model->loadFromString(td::String(grid.text.c_str(), grid.text.size())) &&
             solver.init(&naming, model.get(), true);
    }

    void restart()
    {
        log.entries.clear();
        std::fill(solver.getVariablesPtr(), solver.getVariablesPtr() + solver.getNumberVariables(), 0.0);
    }

    double worstAngleError()
    {
        double worst = 0;
        for (std::size_t i = 0; i < grid.names.size(); ++i)
        {
            double v = 0;
            solver.getVariableValue(grid.names[i].c_str(), v);
            worst = std::max(worst, grid.scale[i] * std::abs(v - grid.exact[i]));
        }
        return worst;
    }

    int refusal() const
    {
        const char* const keys[] = {"@CE.WLSEUndetermined", "@CE.WLSEWeightsApart", "@CE.WLSEIllConditioned"};
        for (const auto& e : log.entries)
            for (int k = 0; k < 3; ++k)
                if (e.text == keys[k])
                    return k + 1;
        return 0;
    }
};

// range: anywhere, constrained, floating, decades
Grid& gridOf(const benchmark::State& state)
{
    // one grid in memory at a time
    static std::tuple<int, int, int, int> key;
    static std::unique_ptr<Grid> grid;
    const auto wanted =
        std::make_tuple(int(state.range(0)), int(state.range(1)), int(state.range(2)), int(state.range(3)));
    if (!grid || key != wanted)
    {
        grid.reset();
        test::MeasuredGridShape shape;
        shape.anywhere = state.range(0) != 0;
        shape.nodes = shape.anywhere ? s_anywhereNodes : 20000;
        shape.constrained = state.range(1) != 0;
        shape.floating = state.range(2) != 0;
        shape.decades = double(state.range(3));
        grid = std::make_unique<Grid>(shape);
        key = wanted;
    }
    return *grid;
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_Grid(benchmark::State& state)
{
    Grid& g = gridOf(state);
    if (!g.ok)
        return state.SkipWithError("model not compiled");
    sc::Solution status = sc::Solution::OK;
    for (auto _ : state)
    {
        g.restart();
        status = g.solver.solve();
    }
    state.counters["status"] = double(status);
    state.counters["refusal"] = g.refusal();
    state.counters["iterations"] = g.solver.getIterationsNo();
    state.counters["angle_error"] = status == sc::Solution::OK ? g.worstAngleError() : NAN;
    state.counters["peak_MB"] = peakMegabytes();
}

void cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"anywhere", "constrained", "floating", "decades"});
    for (int anywhere : {0, 1})
        for (int constrained : {0, 1})
            for (int floating : {0, 1})
                for (int decades : {0, 6})
                    b->Args({anywhere, constrained, floating, decades});
}

BENCHMARK(BM_Grid)->Apply(cases)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    const char* option = "--anywhere_nodes=";
    int kept = 1;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], option, std::strlen(option)) == 0)
            s_anywhereNodes = std::atoi(argv[i] + std::strlen(option));
        else
            argv[kept++] = argv[i];
    argc = kept;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
