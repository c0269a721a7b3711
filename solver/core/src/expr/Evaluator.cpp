/*
 * Turns a model expression's tokens, operands before their operator, into either a shortcut that
 * reads one constant or one symbol, or a program of stack instructions whose constants, symbol
 * indices and opcodes live in lists taken from the solver's pools. The same class also forms
 * if-then-else nodes, switch case chains, blocks and statistics entries, which pick and run runs
 * of child evaluators. Space must be allocated (by the constructor) before any addToken, and
 * isBalanced tells afterwards whether the program can run. The triplet methods write the matrix
 * entries of the selected branch into a solver, a matrix or a branch writer.
 */
#include <expr/BranchPlaces.h>
#include <expr/CU.h>
#include <expr/Evaluator.h>
#include <expr/ExpressionPools.h>
#include <expr/OpTable.h>
#include <expr/SolverData.h>
#include <expr/Workspace.h>
#include <mu/Assert.h>
#include <sparse/IMatrix.h>
#include <sparse/ISolver.h>

#include <algorithm>
#include <vector>
#include <cmath>

namespace SL_NS
{
namespace
{
using T = Token::Type;

// A condition selects its then-branch unless it is exactly zero (NaN selects it).
bool isTrue(const Value& v)
{
#if SL_COMPLEX
    // With complex values, either part being nonzero or NaN selects the then-branch.
    return v.real() != 0 || v.imag() != 0 || std::isnan(v.real()) || std::isnan(v.imag());
#else
    return v != 0 || std::isnan(v);
#endif
}
} // namespace

Evaluator::Evaluator(SolverData* pData, unsigned nInstructions, unsigned nConstants, unsigned nVars, unsigned nParams)
{
    alocateSpace(pData, nInstructions, nConstants, nVars, nParams);
}

void Evaluator::alocateSpace(SolverData* pData, unsigned nInstructions, unsigned nConstants, unsigned nVars,
                             unsigned nParams)
{
    // Space is taken only once; a second call would lose the lists already handed out.
    MU_ASSERT_MSG(_pConstData == nullptr, "_pConstData == nullptr");
    MU_ASSERT_MSG(_pIndVars == nullptr, "_pIndVars == nullptr");
    MU_ASSERT_MSG(_pIndParams == nullptr, "_pIndParams == nullptr");
    MU_ASSERT_MSG(_pInstructionLst == nullptr, "_pInstructionLst == nullptr");
    // The shortcut kind is a first guess from the counts; addToken sets it again for symbols and
    // shared values.
    if (nInstructions == 1)
    {
        // One token: no lists and no machine run.
        _type = nConstants == 1 ? Type::Constant : (nParams == 1 ? Type::Parameter : Type::Variable);
        return;
    }
    _type = Type::Program;
    ExpressionPools& pools = *pData->pPools;
    // The counts are upper bounds: addToken writes at its running counters, so every constant,
    // variable and parameter token added later must fit.
    _pConstData = pools.values.getEntries(int(nConstants));
    _pIndVars = pools.indices.getEntries(int(nVars));
    _pIndParams = pools.indices.getEntries(int(nParams));
    _pInstructionLst = pools.instructions.getEntries(int(nInstructions));
}

void Evaluator::pushInstruction(Instruction i, int nOperands)
{
    // Each instruction pops nOperands and pushes one value: push a, push b (depth 2), then add (2
    // operands) gives depth 1. Too few operands or more than CU_STACK_SIZE values sets _refused,
    // which isBalanced reports.
    if (_depth < nOperands)
        _refused = true;
    _depth = std::int16_t(_depth - nOperands + 1);
    _maxDepth = std::max(_maxDepth, _depth);
    if (_maxDepth > CU_STACK_SIZE)
        _refused = true;
    _pInstructionLst[_nInstructions++] = i;
}

bool Evaluator::addToken(const Token* pToken, unsigned nVars)
{
    const Token& t = *pToken;
    const bool shortcut = _type != Type::Program;
    if (t.isNumeric())
    {
        if (shortcut)
            _constant = t.value;
        else
        {
            // The constant list is held as const; it is filled only here, while the program is
            // built.
            const_cast<Value*>(_pConstData)[_nConsts++] = t.value;
            pushInstruction(instr::PushF, 0);
        }
        return true;
    }
    if (t.type == T::SHARED_VALUE)
    {
        if (shortcut)
        {
            _type = Type::SharedValue;
            _symbolIndex = std::uint32_t(t.index);
        }
        else
        {
            _pIndParams[_nParams++] = std::uint32_t(t.index);
            pushInstruction(instr::PushShared, 0);
        }
        return true;
    }
    if (t.type == T::SYMBOL)
    {
        const bool parent = t.symbolOrigin == sc::SymbolOrigin::ParentModel;
        // Own-model indices below nVars are variables; the rest are parameters, stored with nVars
        // subtracted (index 7 with nVars 5 becomes parameter 2). Parent symbols keep their index.
        const bool variable = !parent && t.index < int(nVars);
        if (shortcut)
        {
            // A symbol of the parent model reads the parent's array at its
            // own index, whatever shortcut the counts chose.
            _type = parent ? Type::ParentValue : (variable ? Type::Variable : Type::Parameter);
            _symbolIndex = std::uint32_t(variable || parent ? t.index : t.index - int(nVars));
        }
        else if (variable)
        {
            _pIndVars[_nVars++] = std::uint32_t(t.index);
            pushInstruction(instr::PushVar, 0);
        }
        else
        {
            // Parent symbols share the parameter index list; only the instruction tells them
            // apart.
            _pIndParams[_nParams++] = std::uint32_t(parent ? t.index : t.index - int(nVars));
            pushInstruction(parent ? instr::PushParentValue : instr::PushParam, 0);
        }
        return true;
    }
    // A function token carries its operation in function(), not in its type.
    const T op = t.type == T::FUNCTION ? t.function() : t.type;
    const OpInfo& info = opInfo(op);
    // In shortcut mode an operator cannot stand alone, so false refuses the token; so does an
    // operation with no instruction.
    if (shortcut || !info.hasInstruction())
        return false;
    if (info.pushesOwnValue)
    {
        // The token's own value is pushed as a constant before the operation that consumes it.
        const_cast<Value*>(_pConstData)[_nConsts++] = t.value;
        pushInstruction(instr::PushF, 0);
    }
    pushInstruction(Instruction(op), info.nOperands);
    fuseWithPushes();
    return true;
}

// Merges the newest instruction with the ones before it. After product(x, y), an arithmetic kind
// ordered below Mul is folded into it. Otherwise, when a push precedes an arithmetic op, the op is
// dropped: for Mul with a push before that, the two pushes become one product (PushVar, PushParam,
// Mul gives product(Var, Param)); else the push becomes its fused form. _depth was already counted
// per instruction and is not changed here.
void Evaluator::fuseWithPushes()
{
    if (_nInstructions < 2)
        return;
    Instruction* last = _pInstructionLst + _nInstructions - 1;
    const instr::Source source = instr::sourceOf(last[-1]);
    const instr::Arith arith = instr::arithOf(T(last[0]));
    if (instr::isProduct(last[-1]) && arith < instr::Arith::Mul)
    {
        last[-1] = instr::productArith(last[-1], arith);
        --_nInstructions;
        return;
    }
    if (source == instr::Source::Count || arith == instr::Arith::Count)
        return;
    --_nInstructions;
    const instr::Source left = _nInstructions > 1 ? instr::sourceOf(last[-2]) : instr::Source::Count;
    if (arith == instr::Arith::Mul && left != instr::Source::Count)
    {
        last[-2] = instr::product(left, source);
        --_nInstructions;
    }
    else
        last[-1] = instr::fused(source, arith);
}

bool Evaluator::isBalanced() const
{
    if (_type != Type::Program)
        return true;
    // An empty program or one leaving exactly one value is balanced.
    return !_refused && (_nInstructions == 0 || _depth == 1);
}

Value Evaluator::evaluate(CU& cu) const
{
    switch (_type)
    {
    case Type::Program: return cu.evaluate(this);
    case Type::Constant: return _constant;
    case Type::Parameter: return cu.getParamValues()[_symbolIndex];
    case Type::Variable: return cu.getVariableValues()[_symbolIndex];
    case Type::ParentValue: return cu.getParentValues()[_symbolIndex];
    case Type::SharedValue: return cu.getSharedValues()[_symbolIndex];
    case Type::IfThenElse:
    {
        unsigned n = 0;
        const Evaluator* pBranch = selectBranch(cu, n);
        // An if without else yields 0 when its condition is false.
        return pBranch ? pBranch->evaluate(cu) : Value(0);
    }
    case Type::Switch:
    {
        const Evaluator* pCase = selectCase(cu);
        return pCase ? pCase->_pThen->evaluate(cu) : Value(0);
    }
    default: MU_ASSERT_MSG(false, "false"); return Value(0);
    }
}

// Runs are contiguous arrays; count receives the run length, kept in _nConsts for then and _nVars
// for else.
const Evaluator* Evaluator::selectBranch(CU& cu, unsigned& count) const
{
    MU_ASSERT_MSG(_type == Type::IfThenElse, "_type == Type::IfThenElse");
    MU_ASSERT_MSG(_pCondition, "_pCondition");
    if (isTrue(_pCondition->evaluate(cu)))
    {
        MU_ASSERT_MSG(_pThen, "_pThen");
        count = _nConsts;
        return _pThen;
    }
    count = _nVars;
    return _nVars ? _pElse : nullptr;
}

const Evaluator* Evaluator::selectCase(CU& cu) const
{
    MU_ASSERT_MSG(_type == Type::Switch, "_type == Type::Switch");
    // The chain is walked through _pElse; a case without condition matches always, and the first
    // match ends the walk even if its run is empty, giving null.
    for (const Evaluator* pCase = this; pCase; pCase = pCase->_pElse)
    {
        if (!pCase->_pCondition || isTrue(pCase->_pCondition->evaluate(cu)))
        {
            MU_ASSERT_MSG(pCase->_pThen || pCase->_nConsts == 0, "pCase");
            return pCase->_nConsts ? pCase : nullptr;
        }
    }
    return nullptr;
}

bool Evaluator::runAssignments(CU& cu, const Evaluator* pRun, unsigned n) const
{
    // Stops at the first assignment that fails, leaving later ones unrun.
    for (unsigned i = 0; i < n; ++i)
        if (!pRun[i].evaluateAssignment(cu))
            return false;
    return true;
}

bool Evaluator::evaluateAssignment(CU& cu) const
{
    switch (_type)
    {
    case Type::Statistics:
    {
        MU_ASSERT_MSG(cu.getWorkspace(), "_pWorkspace");
        StatsManager& stats = cu.getWorkspace()->_stats;
        const std::size_t stat = std::size_t(_varIndex);
        // For statistics, _nConsts is the first input and _nVars the number of inputs.
        stats.getInputs(stat).evaluateAndInsertToStats(cu, stats[stat], _nConsts, _nVars);
        return true;
    }
    case Type::IfThenElse:
    {
        unsigned n = 0;
        const Evaluator* pBranch = selectBranch(cu, n);
        if (!pBranch)
            return true;
        // The observer learns which branch was taken before its assignments run.
        if (pBranch->_branchCode != sc::ISignal::Type::None && cu.getBranchObserver())
            cu.getBranchObserver()->handle(pBranch->_branchCode);
        return runAssignments(cu, pBranch, n);
    }
    case Type::Switch:
    {
        const Evaluator* pCase = selectCase(cu);
        if (!pCase)
            return true;
        if (pCase->_branchCode != sc::ISignal::Type::None && cu.getBranchObserver())
            cu.getBranchObserver()->handle(pCase->_branchCode);
        return runAssignments(cu, pCase->_pThen, pCase->_nConsts);
    }
    case Type::Block:
        // Block children are evaluated only when _blockFlag is set, and their values are
        // discarded.
        if (_blockFlag)
            for (unsigned i = 0; i < _nConsts; ++i)
                _pThen[i].evaluate(cu);
        return true;
    default: break;
    }
    const Value value = evaluate(cu);
    // The value is computed even when nothing is assigned; false then stops the enclosing run.
    if (_assignmentType == AssignmentType::None)
        return false;
    MU_ASSERT_MSG(_varIndex >= 0, "_varIndex >= 0");
    return store(cu, value);
}

void Evaluator::setIfThenElse(Evaluator* pCondition, Evaluator* pThen, unsigned nThen, Evaluator* pElse, unsigned nElse)
{
    _type = Type::IfThenElse;
    _pCondition = pCondition;
    _pThen = pThen;
    _nConsts = nThen;
    _pElse = pElse;
    // Without an else evaluator the else count is 0, which selectBranch reads as no else.
    _nVars = pElse ? nElse : 0;
}

void Evaluator::setSwitchCase(Evaluator* pCondition, Evaluator* pCase, unsigned nCase)
{
    _type = Type::Switch;
    _pCondition = pCondition;
    _pThen = pCase;
    // A case with no run keeps count 0, so selectCase returns null for it.
    _nConsts = pCase ? nCase : 0;
}

void Evaluator::setNextCaseEvaluator(Evaluator* pNext)
{
    MU_ASSERT_MSG(_type == Type::Switch, "_type == Type::Switch");
    _pElse = pNext;
}

void Evaluator::setNoOfNonZeros(unsigned n)
{
    MU_ASSERT_MSG(_type == Type::Switch, "_type == Type::Switch");
    // Switch nodes reuse _nVars for this count; other kinds report 0.
    _nVars = n;
}

unsigned Evaluator::getNoOfNonZeros() const { return _type == Type::Switch ? _nVars : 0; }

void Evaluator::setBlock(Evaluator* pChildren, unsigned n)
{
    _type = Type::Block;
    _pThen = pChildren;
    _nConsts = n;
}

void Evaluator::setStatistics(int statIndex, unsigned first, unsigned n)
{
    _type = Type::Statistics;
    _varIndex = statIndex;
    _nConsts = first;
    _nVars = n;
}

unsigned Evaluator::getNoOfThenEvaluators() const
{
    MU_ASSERT_MSG(_type == Type::IfThenElse, "_type == Type::IfThenElse");
    // A then-run of one nested if is seen through, taking the longer of its runs, recursively:
    // then holding one if with runs of 2 and 3 gives 3.
    if (_nConsts == 1 && _pThen->_type == Type::IfThenElse)
        return std::max(_pThen->getNoOfThenEvaluators(), _pThen->getNoOfElseEvaluators());
    return _nConsts;
}

unsigned Evaluator::getNoOfElseEvaluators() const
{
    MU_ASSERT_MSG(_type == Type::IfThenElse, "_type == Type::IfThenElse");
    if (_nVars == 1 && _pElse->_type == Type::IfThenElse)
        return std::max(_pElse->getNoOfThenEvaluators(), _pElse->getNoOfElseEvaluators());
    return _nVars;
}

bool Evaluator::isConstant() const
{
    switch (_type)
    {
    case Type::Constant:
    case Type::Block:
    case Type::Statistics: return true;
    case Type::Program:
        // Shared and parent pushes also count in _nParams, so they make the program non-constant
        // too.
        if (_nVars > 0 || _nParams > 0)
            return false;
        // Limits, generators and statistics change between evaluations.
        for (std::uint32_t i = 0; i < _nInstructions; ++i)
            if (_pInstructionLst[i] < instr::FusedFirst && opInfo(T(_pInstructionLst[i])).pushesOwnValue)
                return false;
        return true;
    default: return false; // symbols and branches
    }
}

bool Evaluator::pushesVaryingValue(Instruction i)
{
    // Fused instructions are never reported as varying.
    return i < instr::FusedFirst && (opInfo(T(i)).pushesOwnValue || opInfo(T(i)).variesPerRun);
}

template <typename TTarget>
void Evaluator::addTripletsToSolver(CU& cu, TTarget* pTarget, int row) const
{
    // Descends through then- or else-runs that hold a single nested if, without recursion; each
    // evaluator of the final run gives an entry at (row, its _varIndex).
    const Evaluator* pNode = this;
    for (;;)
    {
        unsigned n = 0;
        const Evaluator* pBranch = pNode->selectBranch(cu, n);
        if (!pBranch)
            return;
        if (n == 1 && pBranch->_type == Type::IfThenElse)
        {
            pNode = pBranch;
            continue;
        }
        for (unsigned i = 0; i < n; ++i)
            pTarget->put(row, pBranch[i]._varIndex, pBranch[i].evaluate(cu));
        return;
    }
}

template <typename TTarget>
void Evaluator::addSwitchTripletsToSolver(CU& cu, TTarget* pTarget, int row) const
{
    const Evaluator* pNode = this;
    for (;;)
    {
        const Evaluator* pCase = pNode->selectCase(cu);
        if (!pCase)
            return;
        const Evaluator* pRun = pCase->_pThen;
        const unsigned n = pCase->_nConsts;
        // A single nested switch is followed in the loop; a single nested if is handed to
        // addTripletsToSolver.
        if (n == 1 && pRun->_type == Type::Switch)
        {
            pNode = pRun;
            continue;
        }
        if (n == 1 && pRun->_type == Type::IfThenElse)
            return pRun->addTripletsToSolver(cu, pTarget, row);
        for (unsigned i = 0; i < n; ++i)
            pTarget->put(row, pRun[i]._varIndex, pRun[i].evaluate(cu));
        return;
    }
}

// Follows the same runs as the two puts above; an explicit stack, since the
// nesting comes from the model text.
void Evaluator::collectBranchColumns(std::vector<int>& cols) const
{
    // Unlike the puts, every run is visited, not only the selected one, so all columns any branch
    // can write are gathered; duplicates are kept.
    std::vector<const Evaluator*> pending {this};
    auto addRun = [&](const Evaluator* pRun, unsigned n, bool inSwitch) {
        // The nesting rules match the puts: if-runs see through a single if, switch runs through a
        // single if or switch.
        const bool nested = n == 1 && (pRun->_type == Type::IfThenElse || (inSwitch && pRun->_type == Type::Switch));
        if (nested)
            pending.push_back(pRun);
        else
            for (unsigned i = 0; i < n; ++i)
                cols.push_back(pRun[i]._varIndex);
    };
    while (!pending.empty())
    {
        const Evaluator* pNode = pending.back();
        pending.pop_back();
        if (pNode->_type == Type::IfThenElse)
        {
            addRun(pNode->_pThen, pNode->_nConsts, false);
            if (pNode->_nVars)
                addRun(pNode->_pElse, pNode->_nVars, false);
            continue;
        }
        MU_ASSERT_MSG(pNode->_type == Type::Switch, "pNode->_type == Type::Switch");
        for (const Evaluator* pCase = pNode; pCase; pCase = pCase->_pElse)
            if (pCase->_nConsts)
                addRun(pCase->_pThen, pCase->_nConsts, true);
    }
}

// Templates are instantiated only for these targets; another target type needs its own lines here.
template void Evaluator::addTripletsToSolver(CU&, sparse::ISolver<Value, int>*, int) const;
template void Evaluator::addTripletsToSolver(CU&, sparse::IMatrix<int, Value>*, int) const;
template void Evaluator::addSwitchTripletsToSolver(CU&, sparse::ISolver<Value, int>*, int) const;
template void Evaluator::addSwitchTripletsToSolver(CU&, sparse::IMatrix<int, Value>*, int) const;
template void Evaluator::addTripletsToSolver(CU&, BranchPlaces::Writer*, int) const;
template void Evaluator::addSwitchTripletsToSolver(CU&, BranchPlaces::Writer*, int) const;
} // namespace SL_NS
