#pragma once
#include <cstdint>

namespace sc
{
// The parameters of a model text's Header block, by position in the header
// tables; NA stands for "no such parameter".
enum class HeaderParam : std::uint8_t
{
    maxIter = 0,
    startTime,
    dTime,
    endTime,
    report,
    maxReps,
    outToTxt,
    txtFile,
    newTab,
    drawPlots,
    NA
};

constexpr unsigned NumberOfHeaderParams = static_cast<unsigned>(HeaderParam::NA);

// The header also takes the setting "threads", which has no number here so
// that the ten keep theirs (the tokenized model answers it on its own). The
// largest count it takes; the solver uses at most the hardware's threads.
constexpr int maxThreadsSetting = 1024;
} // namespace sc
