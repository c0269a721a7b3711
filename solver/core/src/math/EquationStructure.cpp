#include "EquationStructure.h"

#include <mu/Assert.h>

#include <limits>

namespace math
{
namespace
{
constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

// The reads of each equation once, and their transpose: the equations
// that read each unknown.
struct Graph
{
    std::vector<std::uint32_t> rowStart, cols;
    std::vector<std::uint32_t> colStart, rows;

    explicit Graph(const Incidence& incidence)
    {
        const std::uint32_t m = incidence.equations(), n = incidence.unknowns();
        rowStart.assign(std::size_t(m) + 1, 0);
        std::vector<std::uint32_t> readBy(n, none);
        for (std::uint32_t e = 0; e < m; ++e)
        {
            for (const std::uint32_t* p = incidence.begin(e); p != incidence.end(e); ++p)
            {
                MU_ASSERT_MSG(*p < n, "an unknown of the system");
                if (readBy[*p] != e)
                {
                    readBy[*p] = e;
                    cols.push_back(*p);
                }
            }
            rowStart[e + 1] = std::uint32_t(cols.size());
        }
        colStart.assign(std::size_t(n) + 1, 0);
        for (std::uint32_t u : cols)
            ++colStart[u + 1];
        for (std::uint32_t u = 0; u < n; ++u)
            colStart[u + 1] += colStart[u];
        rows.resize(cols.size());
        std::vector<std::uint32_t> next(colStart.begin(), colStart.end() - 1);
        for (std::uint32_t e = 0; e < m; ++e)
            for (std::uint32_t k = rowStart[e]; k < rowStart[e + 1]; ++k)
                rows[next[cols[k]]++] = e;
    }
    std::uint32_t equations() const { return std::uint32_t(rowStart.size() - 1); }
    std::uint32_t unknowns() const { return std::uint32_t(colStart.size() - 1); }
};

// Hopcroft-Karp: phases of a breadth-first layering from the free
// equations and depth-first augmentations along it, the depth-first walk on
// a stack of its own.
class Matching
{
public:
    explicit Matching(const Graph& g)
        : rowMate(g.equations(), none)
        , colMate(g.unknowns(), none)
        , _g(g)
        , _layer(g.equations())
        , _next(g.equations())
    {
        matchGreedily();
        while (layer())
            for (std::uint32_t e = 0; e < _g.equations(); ++e)
                if (rowMate[e] == none && _layer[e] == 0)
                    augmentFrom(e);
    }

    std::vector<std::uint32_t> rowMate, colMate;

private:
    void matchGreedily()
    {
        for (std::uint32_t e = 0; e < _g.equations(); ++e)
            for (std::uint32_t k = _g.rowStart[e]; k < _g.rowStart[e + 1]; ++k)
                if (colMate[_g.cols[k]] == none)
                {
                    rowMate[e] = _g.cols[k];
                    colMate[_g.cols[k]] = e;
                    break;
                }
    }

    // The distance of each equation from a free one along alternating
    // paths, up to the first layer that reaches a free unknown; false when
    // none does (the matching is maximum).
    bool layer()
    {
        _queue.clear();
        for (std::uint32_t e = 0; e < _g.equations(); ++e)
        {
            _layer[e] = rowMate[e] == none ? 0 : none;
            if (_layer[e] == 0)
                _queue.push_back(e);
            _next[e] = _g.rowStart[e];
        }
        std::uint32_t reached = none;
        for (std::size_t head = 0; head < _queue.size(); ++head)
        {
            const std::uint32_t e = _queue[head];
            if (_layer[e] >= reached)
                break;
            for (std::uint32_t k = _g.rowStart[e]; k < _g.rowStart[e + 1]; ++k)
            {
                const std::uint32_t mate = colMate[_g.cols[k]];
                if (mate == none)
                    reached = _layer[e] + 1;
                else if (_layer[mate] == none)
                {
                    _layer[mate] = _layer[e] + 1;
                    _queue.push_back(mate);
                }
            }
        }
        return reached != none;
    }

    // An augmenting path from the free equation root along the layers, if
    // one is left; an equation through which none leads leaves the layers.
    void augmentFrom(std::uint32_t root)
    {
        _queue.assign(1, root); // the path so far, as a stack
        while (!_queue.empty())
        {
            const std::uint32_t e = _queue.back();
            if (_next[e] == _g.rowStart[e + 1])
            {
                _layer[e] = none;
                _queue.pop_back();
                continue;
            }
            const std::uint32_t mate = colMate[_g.cols[_next[e]++]];
            if (mate == none)
            {
                // Each equation of the path takes the unknown it stepped through.
                for (std::uint32_t onPath : _queue)
                {
                    const std::uint32_t u = _g.cols[_next[onPath] - 1];
                    rowMate[onPath] = u;
                    colMate[u] = onPath;
                }
                return;
            }
            if (_layer[mate] != none && _layer[mate] == _layer[e] + 1)
                _queue.push_back(mate);
        }
    }

    const Graph& _g;
    std::vector<std::uint32_t> _layer;
    std::vector<std::uint32_t> _next; // each equation's next read to try in this phase
    std::vector<std::uint32_t> _queue;
};

// The indices whose flag is set, ascending.
std::vector<std::uint32_t> flagged(const std::vector<char>& flags)
{
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            out.push_back(i);
    return out;
}

// One side of the graph: where the reads of each vertex start, the
// vertices they reach on the other side, and each vertex's mate there.
struct Side
{
    const std::vector<std::uint32_t>& start;
    const std::vector<std::uint32_t>& adjacent;
    const std::vector<std::uint32_t>& mate;
};

// From the free vertices of one side, alternately over any edge to the
// other side and over the matching back: what each side reaches. Every
// vertex reached on the other side is matched, or the matching were not
// maximum. A vertex without edges is isolated instead.
void walkAlternating(const Side& from, const Side& to, std::vector<std::uint32_t>& isolated, std::vector<char>& fromIn,
                     std::vector<char>& toIn)
{
    std::vector<std::uint32_t> queue;
    for (std::uint32_t v = 0; v + 1 < from.start.size(); ++v)
        if (from.start[v] == from.start[v + 1])
            isolated.push_back(v);
        else if (from.mate[v] == none)
        {
            fromIn[v] = 1;
            queue.push_back(v);
        }
    for (std::size_t head = 0; head < queue.size(); ++head)
        for (std::uint32_t k = from.start[queue[head]]; k < from.start[queue[head] + 1]; ++k)
        {
            const std::uint32_t w = from.adjacent[k];
            if (toIn[w])
                continue;
            toIn[w] = 1;
            const std::uint32_t mate = to.mate[w];
            if (!fromIn[mate])
            {
                fromIn[mate] = 1;
                queue.push_back(mate);
            }
        }
}
} // namespace

StructureReport analyseStructure(const Incidence& incidence)
{
    const Graph g(incidence);
    const Matching matching(g);
    const Side equations {g.rowStart, g.cols, matching.rowMate};
    const Side unknowns {g.colStart, g.rows, matching.colMate};
    StructureReport report;
    std::vector<char> unknownIn(g.unknowns(), 0), equationIn(g.equations(), 0);
    walkAlternating(unknowns, equations, report.unread, unknownIn, equationIn);
    report.shortUnknowns = flagged(unknownIn);
    report.shortEquations = flagged(equationIn);
    unknownIn.assign(g.unknowns(), 0);
    equationIn.assign(g.equations(), 0);
    walkAlternating(equations, unknowns, report.empty, equationIn, unknownIn);
    report.surplusEquations = flagged(equationIn);
    report.surplusUnknowns = flagged(unknownIn);
    return report;
}
} // namespace math
