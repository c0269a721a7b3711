#pragma once
// What the value in a shared slot follows. A slot whose program reads a
// variable, or a slot that does, the parent model, a limit or a random
// draw, may change with the variables; any other slot follows the
// parameters its program reads, itself or through the slots it reads. A
// program that reads slots of the second kind only is a function of the
// parameters, like one that reads the parameters themselves.
#include <expr/Build.h>

#include <cstdint>
#include <span>
#include <vector>

namespace SL_NS
{
class Evaluator;
class EvaluatorVect;

class SharedInputs
{
public:
    // The programs of slots, in the order they are computed: a program
    // reads only slots added before it.
    void add(const EvaluatorVect& programs, std::span<const std::uint32_t> slots);
    // e may change while the parameters stay (a branch always may).
    bool varies(const Evaluator* e) const;
    // Appends the parameters that e reads, itself or through the slots it
    // reads.
    void appendParameters(const Evaluator* e, std::vector<std::uint32_t>& out) const;

private:
    bool slotVaries(std::uint32_t slot) const { return slot >= _varies.size() || _varies[slot]; }

    std::vector<bool> _varies;                           // by slot
    std::vector<std::vector<std::uint32_t>> _parameters; // by slot, each once
};
} // namespace SL_NS
