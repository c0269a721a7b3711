// What a saved store holds, as other programs read it: Python's plistlib and
// xml.etree (data/read_plist.py) read every character XML 1.0 holds back as
// it was set; what XML cannot hold is refused by the save, which names the
// key and leaves the last good file.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CollectingLogger.h"
#include "StoreFixture.h"
#include "TestApplication.h"

namespace
{
namespace fs = std::filesystem;
using Entries = std::map<std::string, std::string>;

std::string unhex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Key to value, by reader; a reader that refused the file has no entries
// and the key "refused".
std::map<std::string, Entries> readByPython(const fs::path& file)
{
    std::map<std::string, Entries> read;
#ifdef PYTHON3_EXECUTABLE
    pid_t pid = 0;
    const test::ChildResult said = test::runProgram(
        PYTHON3_EXECUTABLE, {PYTHON3_EXECUTABLE, std::string(TEST_DATA_DIR) + "/read_plist.py", file.string()}, ".", {},
        pid);
    EXPECT_EQ(said.exitCode, 0);
    std::istringstream lines(said.output);
    for (std::string reader, key, value; lines >> reader >> key;)
    {
        if (key == "refused")
            read[reader]["refused"] = "";
        else if (lines >> value)
            read[reader][unhex(key)] = unhex(value);
    }
#else
    (void)file;
#endif
    return read;
}

std::string printable(const std::string& text)
{
    std::string shown;
    for (unsigned char c : text)
    {
        char code[8];
        std::snprintf(code, sizeof(code), c < 0x20 || c >= 0x7F ? "\\x%02X" : "%c", c);
        shown += code;
    }
    return shown;
}

TEST(PythonReadersTest, EveryCharacterXmlHoldsReadsBackAsSet)
{
#ifndef PYTHON3_EXECUTABLE
    GTEST_SKIP() << "no Python interpreter to read the file";
#endif
    test::TestApplication app;
    // Every ASCII character XML holds, in a value and in a key (where '/'
    // makes a group), and characters beyond ASCII up to the last one.
    Entries set;
    for (int c = 0; c < 128; ++c)
    {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            continue;
        const std::string ch(1, static_cast<char>(c));
        set["v" + std::to_string(c)] = "a" + ch + "b";
        set["k" + ch + "k"] = std::to_string(c);
    }
    for (const char* text : {"\xC2\x85", "\xC3\xA9", "\xE2\x82\xAC", "\xEF\xBF\xBD", "\xEF\xBF\xBC", "\xF4\x8F\xBF\xBF",
                             "\r\n", "\t\t", " a ", "\n"})
        set[std::string("u") + text] = text;
    {
        test::Store store(mu::IAppProperties::getProperties("Org", "tool"));
        for (const auto& [key, value] : set)
            store->setKeyValue(td::String(key.data(), key.size()), td::Variant(td::String(value.data(), value.size())));
        ASSERT_TRUE(store->save());
    }
    test::Store reread(mu::IAppProperties::getProperties("Org", "tool"));
    Entries back;
    for (const auto& [key, value] : set)
    {
        const td::String got = reread->getKeyValue(td::String(key.data(), key.size()), td::Variant("missing")).strVal();
        back[key] = std::string(got.c_str(), got.length());
    }
    EXPECT_EQ(back, set);
    const fs::path file = app.homeFolder() / "Org" / "tool" / "tool.plist";
    const std::map<std::string, Entries> read = readByPython(file);
    for (const char* reader : {"plistlib", "etree"})
    {
        ASSERT_EQ(read.count(reader), 1u) << reader;
        for (const auto& [key, value] : set)
        {
            const auto it = read.at(reader).find(key);
            EXPECT_TRUE(it != read.at(reader).end() && it->second == value)
                << reader << " read key '" << printable(key) << "' as '"
                << (it == read.at(reader).end() ? "(none)" : printable(it->second)) << "'";
        }
        EXPECT_EQ(read.at(reader).size(), set.size()) << reader;
    }
}

TEST(PythonReadersTest, WhatXmlCannotHoldIsRefusedNamingTheKey)
{
    test::TestApplication app;
    test::CollectingLogger logger;
    app.getSettings()->setLogger(&logger);
    const fs::path file = app.homeFolder() / "Org" / "tool" / "tool.plist";
    test::Store store(mu::IAppProperties::getProperties("Org", "tool"));
    store->setKeyValue("good", td::Variant("kept"));
    ASSERT_TRUE(store->save());
    const std::string good = test::readFile(file);

    // The controls XML leaves out, NUL among them, and bytes that are not
    // well-formed UTF-8: a stray trailing byte, a cut or overlong sequence,
    // an encoded surrogate, a value past U+10FFFF; and the non-characters
    // U+FFFE and U+FFFF.
    std::vector<std::string> refused;
    for (int c = 0; c < 0x20; ++c)
        if (c != '\t' && c != '\n' && c != '\r')
            refused.emplace_back(1, static_cast<char>(c));
    for (const char* bytes : {"\x80", "\xC3", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF",
                              "\xEF\xBF\xBE", "\xEF\xBF\xBF"})
        refused.emplace_back(bytes);
    for (const std::string& bad : refused)
    {
        const std::string value = "a" + bad + "b";
        const std::string key = "g/k" + bad;
        const auto asText = [](const std::string& s) { return td::String(s.data(), s.size()); };
        store->setKeyValue("bad", td::Variant(asText(value)));
        EXPECT_FALSE(store->save()) << printable(bad);
        ASSERT_FALSE(logger.entries.empty());
        EXPECT_EQ(logger.entries.back().title, "AppProperties::save");
        EXPECT_NE(logger.entries.back().message.find("key 'bad', the text of element 'string': "), std::string::npos)
            << logger.entries.back().message;
        store->deleteKey("bad");
        store->setKeyValue(asText(key), td::Variant(1));
        EXPECT_FALSE(store->save()) << printable(bad);
        EXPECT_NE(logger.entries.back().message.find("key 'g/k\\x"), std::string::npos)
            << logger.entries.back().message;
        store->deleteKey(asText(key));
        EXPECT_EQ(test::readFile(file), good) << printable(bad);
    }
    EXPECT_EQ(logger.entries.size(), 2 * refused.size());
    EXPECT_EQ(logger.entries[0].message, "The settings of tool cannot be saved: key 'bad', the text of element "
                                         "'string': U+0000 at byte 2 is a control character, which XML cannot hold");
    EXPECT_EQ(logger.entries.back().message, "The settings of tool cannot be saved: key 'g/k\\xEF\\xBF\\xBF', the "
                                             "text of element 'key': U+FFFF at byte 2 is a non-character, which XML "
                                             "cannot hold");
    // With the bad entries deleted the store saves, and other programs read it.
    EXPECT_TRUE(store->save());
#ifdef PYTHON3_EXECUTABLE
    const std::map<std::string, Entries> read = readByPython(file);
    EXPECT_EQ(read.at("plistlib"), (Entries {{"good", "kept"}}));
    EXPECT_EQ(read.at("etree"), (Entries {{"good", "kept"}}));
#endif
}
} // namespace
