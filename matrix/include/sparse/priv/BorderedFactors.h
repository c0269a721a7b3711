#pragma once
// A bordered system [G B; B* 0], B the columns of the constraints'
// multipliers (the nodes without a diagonal entry), solved through
// K = G + B R B* and the multipliers' Schur complement S = B* K^-1 B:
//   [G B; B* 0] [x; l] = [r; c]  <=>  [K B; B* 0] [x; l] = [r + B R c; c],
//   S l = B* u - c,  x = u - K^-1 B l,  with u = K^-1 (r + B R c).
// K is positive definite exactly when the system is regular, so it takes
// the supernodal Cholesky, which the bordered system, being indefinite,
// cannot; S is dense, one row per constraint. The road pays where the
// factor is dense and the constraints few: forming K^-1 B is one solve per
// constraint beside the factorisation. R_c = 1 / sum_j |B_jc|^2 / G_jj
// adds to K the size of G, whatever the units of the unknowns.
#include <sparse/priv/CholmodFactors.h>
#include <sparse/priv/CompressedPattern.h>
#include <vector>

namespace sparse::priv
{
template <typename T>
class BorderedFactors
{
public:
    BorderedFactors();

    // Whether the road pays for a bordered system whose own factor costs
    // the given flops and entries, and has `multipliers` of its n nodes;
    // supernodes pay from `supernodal` flops per entry (CHOLMOD's switch).
    static bool pays(double flops, double entries, int multipliers, double supernodal);
    // False leaves the system to the simplicial L D L*: the pattern is not
    // that of a bordered system, or K's factor is not dense or not small.
    bool analyse(int n, CompressedPattern& csc, const std::vector<int>& diagonalOf, double entries);
    // Factors at the rank tolerance given; Stopped for a singular K or S.
    Pivots factorise(const T* values, double tolerance);
    bool solve(T* x);

    void relaxRankTest(bool relaxed) { _k.relaxRankTest(relaxed); }
    // After a failure: the column of the system found dependent, or -1.
    int singularColumn() const { return _singularColumn; }
    double smallestPivot() const { return _smallestPivot; }

private:
    bool findBorder(int n, CompressedPattern& csc, const std::vector<int>& diagonalOf);
    void buildPatternOfK(CompressedPattern& csc);
    void fillK(const T* values);
    Pivots factoriseComplement(double tolerance);
    void solveComplement(T* l) const;

    std::vector<int> _node;       // per unknown of K: its node
    std::vector<int> _unknownOf;  // per node: its unknown of K, or -1
    std::vector<int> _multiplier; // per constraint: its node
    std::vector<int> _diagonal;   // per unknown of K: its diagonal place in the full pattern
    // B by constraints: the unknowns of K in each and their places.
    std::vector<int> _borderStarts;
    std::vector<int> _borderRows;
    std::vector<int> _borderPlaces;
    std::vector<T> _border;      // B's values at the last factorisation
    std::vector<double> _weight; // R
    // K's places: those of G with their places in the full pattern, and per
    // pair of a constraint's entries the place of their product.
    CompressedPattern _patternOfK;
    std::vector<int> _fromG;
    std::vector<int> _toK;
    std::vector<int> _productTo;
    std::vector<T> _valuesOfK;
    CholmodFactors<T> _k;
    std::vector<T> _kInverseB;  // K^-1 B, by columns
    std::vector<T> _complement; // S, then its L D L* (D on the diagonal), by columns
    std::vector<T> _unknowns;   // a solution's part in K's unknowns
    std::vector<T> _multipliers;
    int _singularColumn = -1;
    double _smallestPivot = 1;
};
} // namespace sparse::priv
