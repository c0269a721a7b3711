#pragma once
// The lines the console logger prints, captured from the standard output of
// a child process: the logger is process-wide, and the test's own output
// stays apart.
#include <TestEnvironment.h>
#include <gtest/gtest.h>
#include <sc/ConsoleLogger.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace test
{
using Lines = std::vector<std::string>;

// The lines that work prints on the standard output, run in a child.
inline Lines printedLines(const std::function<void(sc::ILog&)>& work)
{
    const ChildResult result = runInChild([&] {
        std::FILE* pFile = std::tmpfile();
        if (!pFile || dup2(fileno(pFile), STDOUT_FILENO) < 0)
            return std::string("no capture");
        work(*sc::getConsoleLogger());
        std::fflush(stdout);
        std::rewind(pFile);
        std::string text;
        for (int c; (c = std::fgetc(pFile)) != EOF;)
            text.push_back(char(c));
        return text;
    });
    EXPECT_EQ(result.exitCode, 0);
    Lines lines;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Every line ends with a newline: none is left open.
    EXPECT_TRUE(result.output.empty() || result.output.back() == '\n') << result.output;
    return lines;
}
} // namespace test
