/*
 * Tests a log that turns a message key into text through a settable translation function and fills
 * each "@" of that text with the next text argument, in order. test::CollectingLog records each
 * entry's text, line, column and type, so the tests read back what translateAndAdd and
 * addWoTranslation stored. sc::translate is the shared key-to-text step, checked on its own at the
 * end. The translations come from a small local table, and any key the table lacks comes back
 * unchanged.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <string>
#include "CollectingLog.h"

namespace
{
using Type = sc::ILog::Type;

// The translation function handed to the log. A key in the table yields its text and any other key
// is returned as it was given, so "@ET.UnexpTokenID" and "key @ here" are their own translations.
td::String translations(const char* key)
{
    static const std::map<std::string, const char*> table = {
        {"@ET.Two", "Cannot differentiate @ with respect to @!"},
        {"@ET.Three", "@ and @ and @"},
        {"@ML.Plain", "Unknown label"},
        {"@ET.Word", "bad @value"},
    };
    auto it = table.find(key);
    return td::String(it == table.end() ? key : it->second);
}

TEST(Log, PlaceholdersAreFilledInOrder)
{
    test::CollectingLog log;
    log.setTranslationFn(translations);
    // The argument list ends at the nullptr. The two texts fill the two "@" from left to right:
    // "sin(x)" fills the first and "y" the second.
    log.translateAndAdd("@ET.Two", 4, 7, Type::Error, "sin(x)", "y", nullptr);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, "Cannot differentiate sin(x) with respect to y!");
    EXPECT_EQ(log.entries[0].line, 4u);
    EXPECT_EQ(log.entries[0].column, 7u);
    EXPECT_EQ(log.entries[0].type, Type::Error);
    EXPECT_EQ(log.getNoOfErrors(), 1u);
}

TEST(Log, PlaceholdersWithoutArgumentsStay)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char* expected;
    };
    // A nullptr ends the list, so later "@" stay as they are. A text that itself is "@" fills one
    // placeholder and is not taken for another, so "b" still goes to the second.
    const Case cases[] = {
        {"a", "b", "a and b and @"},     // the null after b ends the list
        {"a", nullptr, "a and @ and @"}, //
        {nullptr, "b", "@ and @ and @"}, // a null named text: nothing is filled
        {"@", "b", "@ and b and @"},     // a filled text is not scanned again
    };
    for (const Case& c : cases)
    {
        test::CollectingLog log;
        log.setTranslationFn(translations);
        log.translateAndAdd("@ET.Three", 1, 1, Type::Warning, c.first, c.second, nullptr);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].text, c.expected);
    }
}

TEST(Log, KeysStayWholeAndTranslationsAreFilled)
{
    // Every "@" of a translation is a placeholder, also one before a letter;
    // a key that is its own text is never rewritten.
    test::CollectingLog log;
    log.setTranslationFn(translations);
    log.translateAndAdd("@ET.Word", 1, 1, Type::Error, "x", nullptr);
    log.translateAndAdd("@ET.UnexpTokenID", 2, 5, Type::Error, "21", nullptr);
    log.translateAndAdd("@ET.Two", 1, 1, Type::Error, "@main.x", "y", nullptr);
    // The three texts fill the three "@" of "@ and @ and @". The "@" inside the texts stay
    // literal, giving "@ and @x and @ and @".
    log.translateAndAdd("@ET.Three", 1, 1, Type::Error, "@", "@x", "@ and @", nullptr);
    ASSERT_EQ(log.entries.size(), 4u);
    EXPECT_EQ(log.entries[0].text, "bad xvalue");
    EXPECT_EQ(log.entries[1].text, "@ET.UnexpTokenID");
    EXPECT_EQ(log.entries[2].text, "Cannot differentiate @main.x with respect to y!");
    EXPECT_EQ(log.entries[3].text, "@ and @x and @ and @");
    EXPECT_STREQ(sc::translate(nullptr, "@ML.UnknownLbl").c_str(), "@ML.UnknownLbl");
}

TEST(Log, ArgumentsAreReadOnlyAsFarAsPlaceholdersAsk)
{
    // One "@" and one text, no terminating null: the list is not read past it.
    test::CollectingLog log;
    log.setTranslationFn(translations);
    // The key is not in the table, so it is its own text. Its single "@" takes "x", and the test
    // expects nothing further to be read from the arguments.
    log.translateAndAdd("key @ here", 2, 3, Type::Info, "x");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, "key x here");
}

TEST(Log, WithoutATranslationFunctionTheKeyIsTheText)
{
    test::CollectingLog log;
    log.translateAndAdd("@ML.UnknownLbl", 3, 5, Type::Error);
    // The overload without line and column records both as 0, as the checks below show.
    log.translateAndAdd("MS.UndefindeModelType", Type::Error);
    log.addWoTranslation(td::String("plain text"), Type::Warning);
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].text, "@ML.UnknownLbl");
    EXPECT_EQ(log.entries[0].line, 3u);
    EXPECT_EQ(log.entries[1].text, "MS.UndefindeModelType");
    EXPECT_EQ(log.entries[1].line, 0u);
    EXPECT_EQ(log.entries[2].text, "plain text");
    EXPECT_EQ(log.entries[2].column, 0u);
    // Only entries of type Error are counted: two of the three here, and the Warning is left out.
    EXPECT_EQ(log.getNoOfErrors(), 2u);

    log.setTranslationFn(translations);
    log.translateAndAdd("@ML.Plain", 1, 1, Type::Error);
    EXPECT_EQ(log.entries.back().text, "Unknown label");
}

TEST(Log, NullOrEmptyKeyRecordsNothing)
{
    test::CollectingLog log;
    // Both null and empty keys add no entry, with or without arguments.
    log.translateAndAdd(nullptr, 1, 1, Type::Error, "x", nullptr);
    log.translateAndAdd("", 1, 1, Type::Error, "x", nullptr);
    log.translateAndAdd(nullptr, Type::Error);
    EXPECT_TRUE(log.entries.empty());
}

TEST(Log, FillingTheTranslatedText)
{
    // The shared helpers that every logger builds its entries with.
    EXPECT_STREQ(sc::translate(nullptr, "k").c_str(), "k");
    EXPECT_STREQ(sc::translate(translations, "@ML.Plain").c_str(), "Unknown label");
    // A null key yields an empty string even when a translation function is given.
    EXPECT_TRUE(sc::translate(translations, nullptr).isEmpty());
}
} // namespace
