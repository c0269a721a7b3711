#pragma once
// A linear measurement model of a random connected grid, as state
// estimation meets it at scale: node angles th(i) = s(i) x(i), the unknowns
// x(i) in units s(i) = 10^u, u uniform in [-decades, decades]; a random
// spanning tree and half as many random branches more; the flow
// b (th(i) - th(j)) measured on 30 % of the branches (weight 1e4); the
// injection, the sum of the flows out of a node, at every node but the
// reference node 0: 30 % virtual zero injections (weight 1e10), of the rest
// 30 % measured (weight 1e2) and the others pseudo-measurements (weight
// 1e-2). The reference angle is fixed by an equality constraint x0 = 0, or,
// without constraints, is no unknown. The true angles are uniform in
// [-0.5, 0.5] (so the unknowns reach 0.5e6 for 6 decades, and eps, which
// bounds a step of an unknown, is 1e-8 of that reach), and every measured
// value is what the true state gives, so the estimate is that state.
#include <RandomChoices.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace test
{
struct MeasuredGridShape
{
    int nodes = 20000;
    bool constrained = true;
    double decades = 6;
    // Branches between any two nodes (each node joined to an earlier one,
    // and chords between random pairs) rather than between neighbours on a
    // square lattice: a graph without small separators, whose factors fill
    // as a dense matrix of a tenth of its size does.
    bool anywhere = false;
    // Nothing fixes the reference angle: it is an unknown, and the
    // constraint holds the difference of two angles, so all angles may float
    // together (the model is unobservable).
    bool floating = false;
    // The same model over complex numbers (its solution stays real).
    bool complexDomain = false;
    std::uint64_t seed = 1;
};

struct MeasuredGrid
{
    std::string text;
    std::vector<std::string> names; // of the unknowns
    std::vector<double> exact;      // the true value of each
    std::vector<double> scale;      // and its unit: its angle is scale * value
};

namespace grid_detail
{
struct Branch
{
    int from, to;
};

inline double uniform(Choices& c, double from, double to)
{
    constexpr unsigned steps = 1u << 30;
    return from + (to - from) * (c.below(steps) / double(steps));
}

// A random spanning tree of a square lattice (Kruskal over its shuffled
// branches), then half as many of its other branches.
inline std::vector<Branch> latticeBranches(Choices& choose, int n)
{
    const int side = int(std::ceil(std::sqrt(double(n))));
    std::vector<Branch> offered;
    for (int i = 0; i < n; ++i)
    {
        if (i % side + 1 < side && i + 1 < n)
            offered.push_back({i, i + 1});
        if (i + side < n)
            offered.push_back({i, i + side});
    }
    for (std::size_t k = offered.size(); k > 1; --k)
        std::swap(offered[k - 1], offered[choose.below(unsigned(k))]);
    std::vector<int> part;
    for (int i = 0; i < n; ++i)
        part.push_back(i);
    const auto root = [&part](int i) {
        while (part[std::size_t(i)] != i)
            i = part[std::size_t(i)] = part[std::size_t(part[std::size_t(i)])];
        return i;
    };
    std::vector<Branch> tree, rest;
    for (const Branch& b : offered)
    {
        const int r = root(b.from), s = root(b.to);
        if (r == s)
            rest.push_back(b);
        else
        {
            part[std::size_t(r)] = s;
            tree.push_back(b);
        }
    }
    rest.resize(std::min(rest.size(), tree.size() / 2));
    tree.insert(tree.end(), rest.begin(), rest.end());
    return tree;
}

inline std::vector<Branch> branchesAnywhere(Choices& choose, int n)
{
    std::vector<Branch> branches;
    for (int i = 1; i < n; ++i)
        branches.push_back({i, int(choose.below(unsigned(i)))});
    for (int k = 0; k < (n - 1) / 2; ++k)
    {
        const int i = int(choose.below(unsigned(n))), j = int(choose.below(unsigned(n)));
        if (i != j)
            branches.push_back({i, j});
    }
    return branches;
}

// A measurement: c x terms summed per node.
struct Row
{
    std::vector<std::pair<int, double>> terms;

    void add(int node, double c)
    {
        for (auto& t : terms)
            if (t.first == node)
                return void(t.second += c);
        terms.emplace_back(node, c);
    }
};
} // namespace grid_detail

inline MeasuredGrid measuredGrid(const MeasuredGridShape& shape)
{
    using namespace grid_detail;
    Choices choose(shape.seed);
    const int n = shape.nodes;
    std::vector<double> scale, x;
    for (int i = 0; i < n; ++i)
    {
        scale.push_back(std::pow(10.0, uniform(choose, -shape.decades, shape.decades)));
        x.push_back(i > 0 ? uniform(choose, -0.5, 0.5) / scale.back() : 0.0);
    }
    const std::vector<Branch> branches = shape.anywhere ? branchesAnywhere(choose, n) : latticeBranches(choose, n);

    const auto isUnknown = [&shape](int node) { return node > 0 || shape.constrained || shape.floating; };
    MeasuredGrid g;
    std::string vars = "Vars\n", measurements = "WLSEs\n";
    for (int i = 0; i < n; ++i)
        if (isUnknown(i))
        {
            g.names.push_back("x" + std::to_string(i));
            g.exact.push_back(x[std::size_t(i)]);
            g.scale.push_back(scale[std::size_t(i)]);
            vars += "  " + g.names.back() + " = 0\n";
        }
    // "  c*x + ... = value" of a row at the true state
    const auto equation = [&](const Row& row) {
        char term[64];
        double value = 0;
        std::string line = " ";
        for (const auto& [node, c] : row.terms)
            if (isUnknown(node))
            {
                std::snprintf(term, sizeof term, " %+.17g*x%d", c, node);
                line += term;
                value += c * x[std::size_t(node)];
            }
        std::snprintf(term, sizeof term, " = %.17g", value);
        return line + term;
    };
    const auto measure = [&](const Row& row, double w) {
        char weight[32];
        std::snprintf(weight, sizeof weight, " [w = %g]\n", w);
        measurements += equation(row) + weight;
    };
    std::vector<Row> injections(scale.size());
    Row firstFlow;
    for (const Branch& br : branches)
    {
        const double b = uniform(choose, 1, 10);
        Row flow;
        flow.add(br.from, b * scale[std::size_t(br.from)]);
        flow.add(br.to, -b * scale[std::size_t(br.to)]);
        if (choose.percent(30))
            measure(flow, 1e4);
        for (const auto& [node, c] : flow.terms)
        {
            injections[std::size_t(br.from)].add(node, c);
            injections[std::size_t(br.to)].add(node, -c);
        }
        if (firstFlow.terms.empty())
            firstFlow = flow;
    }
    for (int i = 1; i < n; ++i)
        measure(injections[std::size_t(i)], choose.percent(30) ? 1e10 : choose.percent(30) ? 1e2 : 1e-2);
    char model[64];
    std::snprintf(model, sizeof model, "Model [type = WLS, eps = %g%s]\n", 1e-8 * std::pow(10.0, shape.decades),
                  shape.complexDomain ? ", domain = cmplx" : "");
    g.text = "Header:\nend\n" + std::string(model) + vars + measurements;
    if (shape.constrained)
        g.text += "ECs\n" + (shape.floating ? equation(firstFlow) + "\n" : "  x0 = 0\n");
    g.text += "end\n";
    return g;
}
} // namespace test
