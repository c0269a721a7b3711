// The UTF-8 decoder and its checks against Python's strict codec: every
// lead byte followed by boundary and ASCII trailing bytes, alone and between
// two letters. The table comes from the codec itself (data/utf8_table.py),
// so the expected results owe nothing to this decoder.
#include <gtest/gtest.h>

#include <mu/UTFConverter.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestEnvironment.h"

namespace
{
using C = mu::UTFConverter;

struct Row
{
    std::vector<unsigned char> bytes;
    bool ok;
    std::vector<unsigned> utf32;       // all of it, or what comes before the fault
    std::vector<unsigned short> utf16; // likewise
    bool oneCharacter;
};

template <typename T>
std::vector<T> hexList(const std::string& text)
{
    std::vector<T> out;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        out.push_back(static_cast<T>(std::stoul(word, nullptr, 16)));
    return out;
}

std::vector<std::string> split(const std::string& line, char sep)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, sep))
        fields.push_back(field);
    if (!line.empty() && line.back() == sep)
        fields.emplace_back();
    return fields;
}

Row parse(const std::string& line)
{
    const std::vector<std::string> f = split(line, ';');
    Row row;
    for (size_t i = 0; i + 1 < f.at(0).size(); i += 2)
        row.bytes.push_back(static_cast<unsigned char>(std::stoul(f[0].substr(i, 2), nullptr, 16)));
    row.ok = f.at(1) == "ok";
    row.utf32 = hexList<unsigned>(f.at(2));
    row.utf16 = hexList<unsigned short>(f.at(3));
    row.oneCharacter = f.at(4) == "1";
    return row;
}

// What one conversion and its measurement make of a row, in both modes,
// against the codec: the same verdict, the characters before a fault (or all
// of them) written, nothing written past them, and the byte count measured.
template <typename D>
std::string disagreement(const Row& row, const std::vector<D>& expected,
                         C::Result (*convert)(const unsigned char*, const unsigned char*, D*, D*, C::Flags),
                         unsigned (*measure)(const unsigned char*, const unsigned char*, C::Flags))
{
    const unsigned char* src = row.bytes.data();
    const unsigned char* srcEnd = src + row.bytes.size();
    for (C::Flags flags : {C::Strict, C::Lenient})
    {
        constexpr D sentinel = 0x5A5A;
        std::vector<D> target(row.bytes.size() + 1, sentinel);
        const C::Result result = convert(src, srcEnd, target.data(), target.data() + target.size(), flags);
        if ((result == C::OK) != row.ok || result == C::TargetExhausted)
            return "result " + std::to_string(result);
        if (!std::equal(expected.begin(), expected.end(), target.begin()) || target[expected.size()] != sentinel)
            return "written units";
        const unsigned measured = measure(src, srcEnd, flags);
        const unsigned bytes = static_cast<unsigned>(expected.size() * sizeof(D));
        if (row.ok ? measured != bytes : measured != C::MeasureSourceIllegal && measured != C::MeasureSourceExhausted)
            return "measured " + std::to_string(measured);
    }
    return {};
}

unsigned utf8Length(unsigned codePoint)
{
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

std::string hex(const std::vector<unsigned char>& bytes)
{
    std::string out;
    char piece[4];
    for (unsigned char b : bytes)
    {
        std::snprintf(piece, sizeof(piece), "%02X ", b);
        out += piece;
    }
    return out;
}
} // namespace

TEST(UTFConverterTest, DecodesAsPythonsStrictCodec)
{
#ifndef PYTHON3_EXECUTABLE
    GTEST_SKIP() << "no Python interpreter to write the table";
#else
    pid_t pid = 0;
    const test::ChildResult table = test::runProgram(
        PYTHON3_EXECUTABLE, {PYTHON3_EXECUTABLE, std::string(TEST_DATA_DIR) + "/utf8_table.py"}, ".", {}, pid);
    ASSERT_EQ(table.exitCode, 0);
    std::istringstream lines(table.output);
    size_t rows = 0, refused = 0;
    // The rows each function disagrees on; the first few are shown.
    std::map<std::string, size_t> faults;
    const auto check = [&faults](const Row& row, const char* function, const std::string& fault) {
        if (!fault.empty() && ++faults[function] <= 5)
            ADD_FAILURE() << function << " of " << hex(row.bytes) << (row.ok ? "(Python: ok): " : "(Python: refused): ")
                          << fault;
    };
    for (std::string line; std::getline(lines, line); ++rows)
    {
        const Row row = parse(line);
        refused += row.ok ? 0 : 1;
        check(row, "UTF-8 to UTF-32", disagreement(row, row.utf32, C::convertUTF8toUTF32, C::measureUTF8toUTF32));
        check(row, "UTF-8 to UTF-16", disagreement(row, row.utf16, C::convertUTF8toUTF16, C::measureUTF8toUTF16));
        if (C::isLegalUTF8(row.bytes.data(), int(row.bytes.size())) != row.oneCharacter)
            check(row, "isLegalUTF8", row.oneCharacter ? "illegal" : "legal");
        // The bytes of the first character the codec reads, from a text
        // that ends in a NUL; none when it reads none.
        std::vector<unsigned char> text(row.bytes);
        text.push_back(0);
        const unsigned length = C::legalSequenceLength(text.data());
        if (length != (row.utf32.empty() ? 0 : utf8Length(row.utf32[0])))
            check(row, "legalSequenceLength", std::to_string(length));
    }
    EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
    // 256 lead bytes, each alone and with 13, 13 x 6 and 13 x 6 x 6 trailing
    // bytes, each alone and between two letters.
    EXPECT_EQ(rows, 2u * 256 * (1 + 13 + 13 * 6 + 13 * 36));
    EXPECT_GT(refused, rows / 2);
#endif
}
