#pragma once
// The factors of a symmetric (Hermitian) system over CHOLMOD's Cholesky,
// from the lower triangle. The positive definite kind is factorised by
// supernodes (L L*, dense blocks through the BLAS) when CHOLMOD's analysis
// finds the factor dense enough for that to pay, else by the simplicial
// L D L*. So is the indefinite kind, in an order that puts every node
// without a diagonal entry (a constraint's multiplier) right after the
// last of its neighbours, so that the factorisation needs no pivoting;
// unless its factor is that dense and its multipliers few, when it goes
// through their Schur complement (BorderedFactors) to supernodes too.
// Each pivot (D, or the square of L's diagonal) is tested against
// rounding on its column's scale: for the positive definite kind one at
// rounding level shows the matrix singular (a semidefinite matrix has no
// other reason for it) and names its column.
// A system that is not Hermitian after all is factorised by the pivoted LU
// instead, for that fill, whose pivots are tested alike; so is, unless the
// caller turned the fallback off, one whose negative pivot (of the
// positive definite kind) or pivot at rounding level (of the indefinite
// kind, which another order of pivots may avoid) stops the Cholesky.
// Both run on the calling thread alone (the supernodal one holds CHOLMOD's
// OpenMP regions to it; its dense blocks go to the BLAS, a serial one
// here). CHOLMOD is handed the upper triangle of the matrix already
// permuted, gathered into a store of its own, so that a refactorisation
// neither permutes nor allocates; the triangular solves are done on its
// factor, in that order: here on a simplicial one, by CHOLMOD on supernodes.
#include <cholmod.h>
#include <sparse/Options.h>
#include <sparse/priv/CompressedPattern.h>
#include <sparse/priv/KluFactors.h>
#include <memory>
#include <vector>

namespace sparse::priv
{
// What the pivots of a Cholesky tell: the factors serve; the matrix is
// singular; a pivot that the pivoted LU may avoid stops them; or only the
// pivoted LU can tell.
enum class Pivots
{
    Regular,
    Singular,
    Stopped,
    Unusable
};

template <typename T>
class BorderedFactors;

template <typename T>
class CholmodFactors
{
public:
    struct Statistics
    {
        unsigned analyses = 0;       // cholmod_analyze
        unsigned factorisations = 0; // Cholesky factorisations kept
        unsigned fallbacks = 0;      // fills factorised by the pivoted LU
        unsigned supernodal = 0;     // of the factorisations kept, those by supernodes
        unsigned bordered = 0;       // of those, bordered systems through their multipliers' Schur complement
    };

    CholmodFactors(Symmetry symmetry, SolverType type, Pivoting pivoting, Ordering ordering);
    CholmodFactors(const CholmodFactors&) = delete;
    CholmodFactors& operator=(const CholmodFactors&) = delete;
    ~CholmodFactors();

    bool analyse(int n, CompressedPattern& csc);
    bool factorise(CompressedPattern& csc, T* values);
    bool solve(T* x);
    // The Cholesky of a Hermitian fill alone, without the LU.
    Pivots factoriseCholesky(T* values);
    // What the analysis found: supernodes, and the entries of L.
    bool isSupernodal() const { return _pL && _pL->is_super; }
    double factorEntries() const { return _factorEntries; }

    const Statistics& getStatistics() const { return _stats; }
    // After a factorisation failed on a singular matrix: the column it found
    // dependent, or -1.
    int singularColumn() const { return _singularColumn; }
    // See ISolver::relaxRankTest; the LU that takes the fills a Cholesky
    // cannot is relaxed alike.
    void relaxRankTest(bool relaxed);

    // for the LU that takes the fills a Cholesky cannot
    void shareWork(IParallel* pThreads) { _lu.shareWork(pThreads); }
    // See ISolver::fallBackToLU and smallestPivot.
    void fallBackToLU(bool on) { _fallsBackToLU = on; }
    double smallestPivot() const { return _usesLU ? _lu.smallestPivot() : _smallestPivot; }

private:
    void clear();
    void findTransposes(CompressedPattern& csc);
    void readPivots(const T* values);
    double failedPivot(const T* values, int column) const;
    Pivots testPivots(const T* values);
    // The fill-reducing order of the lower triangle (with its elimination
    // tree postordered) into _perm; false when CHOLMOD fails.
    bool order(CompressedPattern& csc);
    void orderSaddlePoint(CompressedPattern& csc, const int* minimumDegree);
    void gatherPermutedUpper(CompressedPattern& csc);
    cholmod_sparse permutedUpper(bool withValues);
    bool isHermitian(const T* values) const;
    bool takeBordered(CompressedPattern& csc);
    Pivots factoriseBordered(T* values);
    bool factoriseLU(CompressedPattern& csc, T* values);
    bool solveSupernodal(T* y);
    void solveSimplicial(T* y);
    T* scaleSymmetrically(CompressedPattern& csc, const T* values);

    int _n = 0;
    bool _isIndefinite;
    bool _usesLU = false; // the present fill is factorised by _lu
    bool _isLUAnalysed = false;
    cholmod_common _common;
    cholmod_factor* _pL = nullptr;
    double _factorEntries = 0;
    std::unique_ptr<BorderedFactors<T>> _pBordered; // the road through the multipliers, when taken
    // The checks of a Hermitian fill: pairs of mirrored places, places whose
    // mirror is absent (their value must be 0) and the diagonal places.
    std::vector<int> _upper;
    std::vector<int> _lower;
    std::vector<int> _unpaired;
    std::vector<int> _diagonal;
    std::vector<int> _diagonalOf;  // per column: its diagonal place, or -1
    std::vector<int> _perm;        // new place -> old place
    std::vector<double> _pivots;   // per new place: D, or the square of L's diagonal
    std::vector<double> _negative; // per new place: what the negative pivots took off its diagonal
    double _tolerance = 0;
    bool _relaxed = false;
    bool _fallsBackToLU = true;
    int _singularColumn = -1;
    double _smallestPivot = 1;
    std::vector<int> _upperStarts; // the permuted upper triangle, by columns
    std::vector<int> _upperRows;
    std::vector<int> _gather; // per place of it: the place of its value in the full pattern
    std::vector<T> _upperValues;
    std::vector<T> _permuted;             // a solution in the permuted order
    cholmod_dense* _pSolveWork = nullptr; // the supernodal solves' workspace
    KluFactors<T> _lu;
    std::vector<double> _luScale; // S of the system S A S that the LU factorises
    std::vector<T> _luValues;
    Statistics _stats;
};
} // namespace sparse::priv
