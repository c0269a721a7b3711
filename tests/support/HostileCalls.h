#pragma once
// Calls a careless or hostile host makes, each run in a child process of
// its own: the child must survive the call and get the answer the headers
// promise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace test
{
// A call and whether its answer is the promised one.
struct HostileCall
{
    std::string what;
    std::function<bool()> answers;
};

inline void expectEachSurvives(const std::vector<HostileCall>& calls)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const HostileCall& c : calls)
        EXPECT_EXIT(std::exit(c.answers() ? 0 : 1), ::testing::ExitedWithCode(0), "") << c.what;
}
} // namespace test
