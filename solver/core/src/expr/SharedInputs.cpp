/*
 * Records, for each shared slot, whether its value can change while the parameters stay and, if
 * not, which parameters it follows. add takes programs in computation order, so a program's shared
 * reads find slots already recorded; varies and appendParameters both walk reads through
 * forEachRead.
 */
#include <expr/Evaluator.h>
#include <expr/EvaluatorVect.h>
#include <expr/SharedInputs.h>
#include <mu/Assert.h>

#include <algorithm>

namespace SL_NS
{
using instr::Source;

void SharedInputs::add(const EvaluatorVect& programs, std::span<const std::uint32_t> slots)
{
    MU_ASSERT_MSG(programs.size() == slots.size(), "programs.size() == slots.size()");
    for (std::size_t k = 0; k < slots.size(); ++k)
    {
        const std::uint32_t slot = slots[k];
        // New slots start as varying with no parameters, so a slot the span skips still counts as
        // varying.
        if (slot >= _varies.size())
        {
            _varies.resize(slot + 1, true);
            _parameters.resize(slot + 1);
        }
        _varies[slot] = varies(programs[k]);
        if (_varies[slot])
            continue;
        std::vector<std::uint32_t>& parameters = _parameters[slot];
        appendParameters(programs[k], parameters);
        // Sorting then unique keeps each parameter once, even when it arrives directly and through
        // several slots.
        std::sort(parameters.begin(), parameters.end());
        parameters.erase(std::unique(parameters.begin(), parameters.end()), parameters.end());
    }
}

bool SharedInputs::varies(const Evaluator* e) const
{
    bool varies = false;
    const bool known = e->forEachRead([&](Source s, std::uint32_t index) {
        varies |= s == Source::Variable || s == Source::Count || (s == Source::Shared && slotVaries(index));
    });
    // When forEachRead returns false the reads are not all known, so the program counts as
    // varying.
    return !known || varies;
}

void SharedInputs::appendParameters(const Evaluator* e, std::vector<std::uint32_t>& out) const
{
    e->forEachRead([&](Source s, std::uint32_t index) {
        // A shared slot adds its recorded parameters; a slot past the recorded range adds none.
        if (s == Source::Parameter)
            out.push_back(index);
        else if (s == Source::Shared && index < _parameters.size())
            out.insert(out.end(), _parameters[index].begin(), _parameters[index].end());
    });
}
} // namespace SL_NS
