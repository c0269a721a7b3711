/*
 * Tests the application property store through its public calls: reading a prepared plist,
 * converting stored values to the type of the default a read passes, hiding deleted keys and
 * groups, and keeping tool bar label settings. Each test opens a store through the StoreTest
 * fixture, changes or reads it, and compares the text that dump gives, one key:value line per
 * entry. Saving and then opening again shows what actually reached the file.
 */
#include <gtest/gtest.h>

#include <string>

#include "StoreFixture.h"
#include "TestApplication.h"

namespace
{
namespace fs = std::filesystem;
using Type = mu::IAppProperties::ToolBarType;

// Adds nothing to the fixture; it only gives these tests their own suite name.
class PropertiesTest : public test::StoreTest
{
};

TEST_F(PropertiesTest, ReadsNestedGroupsAndEveryValueKind)
{
    // The prepared file has to be in place before open(), since the store reads its file when it
    // is opened.
    place("values.plist");
    test::Store store = open();
    EXPECT_EQ(dump(*store), "a/b:5\n"
                            "a/c/d:deep & \"quoted\"\n"
                            "after:-7\n"
                            "at:13:05:07.0042\n"
                            "big:-294967296\n"
                            "data:QUJD\n"
                            "flagBool:true\n"
                            "flagOther:false\n"
                            "no:false\n"
                            "real:0.1\n"
                            "when:2024-02-29\n"
                            "x:1\n"
                            "y:2\n"
                            "yes:true\n");
    // Fourteen keys, one for each line of the dump above.
    EXPECT_EQ(store->getNoOfKeys(), 14u);

    // Integers are read as 4-byte integers, reals as 4-byte reals.
    EXPECT_EQ(store->getKeyValue("a/b", td::Variant(0)).getType(), td::int4);
    // The file's 4000000000 was read as a 4-byte signed integer, so it dumps as 4000000000 - 2^32
    // = -294967296; a read with an unsigned default gives the same bits back as 4000000000.
    EXPECT_EQ(store->getKeyValue("big", td::Variant(0u)).u4Val(), 4000000000u);
    // The 0.1 in the file was kept as a 4-byte real, so widening it to a double shows the float's
    // exact value rather than 0.1.
    EXPECT_EQ(store->getKeyValue("real", td::Variant(0.0)).r8Val(), 0.100000001490116119384765625);
    EXPECT_EQ(store->getKeyValue("when", td::Variant(td::Date())).dateVal(), td::Date(2024, 2, 29));
    // The fraction is a count shown with four digits, so 42 dumps as .0042.
    EXPECT_EQ(store->getKeyValue("at", td::Variant(td::Time())).timeVal(), td::Time(13, 5, 7, 42));
    EXPECT_TRUE(store->getValue<bool>("yes", false));
    EXPECT_FALSE(store->getValue<bool>("no", true));
    // A key the store lacks gives the default back unchanged.
    EXPECT_TRUE(store->getValue<bool>("missing", true));
}

// Each case: the stored value, the default, and what a read gives.
TEST_F(PropertiesTest, ValuesConvertToTheDefaultsType)
{
    struct Case
    {
        const char* name;
        td::Variant stored, defaultValue, expected;
    };
    const td::Variant text("text");
    // Worked numbers: 300 as a byte is 300 - 256 = 44, and 70000 as a word is 70000 - 65536 =
    // 4464. Where the default is given back, as for a word from an unsigned 4-byte value, the
    // store does no conversion for that pair. Dates read from text clamp the day to the month, so
    // 2023-02-30 gives the 28th.
    const Case cases[] = {
        {"byte from word", td::Variant(td::WORD(0x1234)), td::Variant(td::BYTE(9)), td::Variant(td::BYTE(0x34))},
        {"byte from uint4", td::Variant(0x1FFu), td::Variant(td::BYTE(9)), td::Variant(td::BYTE(0xFF))},
        {"byte from int4", td::Variant(300), td::Variant(td::BYTE(9)), td::Variant(td::BYTE(44))},
        {"byte from byte", td::Variant(td::BYTE(7)), td::Variant(td::BYTE(9)), td::Variant(td::BYTE(7))},
        {"word from int4", td::Variant(70000), td::Variant(td::WORD(9)), td::Variant(td::WORD(4464))},
        {"word from uint4", td::Variant(5u), td::Variant(td::WORD(9)), td::Variant(td::WORD(9))},
        {"uint4 from int4", td::Variant(-1), td::Variant(9u), td::Variant(4294967295u)},
        {"int4 from uint4", td::Variant(4294967295u), td::Variant(9), td::Variant(-1)},
        {"int4 from word", td::Variant(td::WORD(5)), td::Variant(9), td::Variant(9)},
        {"real4 from real8", td::Variant(0.1), td::Variant(1.0f), td::Variant(0.1f)},
        {"real8 from real4", td::Variant(0.1f), td::Variant(1.0), td::Variant(0.100000001490116119384765625)},
        {"real8 from int4", td::Variant(3), td::Variant(1.0), td::Variant(1.0)},
        {"boolean from int4", td::Variant(1), td::Variant(false), td::Variant(false)},
        {"string from int4", td::Variant(1), td::Variant("d"), td::Variant("d")},
        {"int4 from string", text, td::Variant(9), td::Variant(9)},
        {"int2 default", td::Variant(td::INT2(4)), td::Variant(td::INT2(9)), td::Variant(td::INT2(9))},
        {"date from text", td::Variant("2023-02-30"), td::Variant(td::Date()), td::Variant(td::Date(2023, 2, 28))},
        {"date, leap year", td::Variant("2024-02-30"), td::Variant(td::Date()), td::Variant(td::Date(2024, 2, 29))},
        {"date clamped", td::Variant("0-13-5"), td::Variant(td::Date()), td::Variant(td::Date(1, 12, 5))},
        {"date, year alone", td::Variant("2023"), td::Variant(td::Date()), td::Variant(td::Date(2023, 1, 1))},
        {"date, empty text", td::Variant(""), td::Variant(td::Date(2000, 1, 1)), td::Variant(td::Date())},
        {"date, zero text", td::Variant("0000-00-00"), td::Variant(td::Date(2000, 1, 1)), td::Variant(td::Date())},
        {"date from int4", td::Variant(5), td::Variant(td::Date(2000, 1, 1)), td::Variant(td::Date(2000, 1, 1))},
        {"time from text", td::Variant("25:61:07"), td::Variant(td::Time()), td::Variant(td::Time(23, 59, 7, 0))},
        {"time with fraction", td::Variant("1:2:3.4"), td::Variant(td::Time()), td::Variant(td::Time(1, 2, 3, 4))},
    };
    test::Store store = open();
    for (const Case& c : cases)
    {
        store->setKeyValue(c.name, c.stored);
        // The default picks both the type of the result and the value that is given back when
        // there is no conversion.
        const td::Variant got = store->getKeyValue(c.name, c.defaultValue);
        EXPECT_EQ(got.getType(), c.expected.getType()) << c.name;
        // The types were already compared, so comparing the texts is enough to check the value.
        EXPECT_STREQ((got.applyConstVisitor<td::ToStringVisitor, td::String>().c_str()),
                     (c.expected.applyConstVisitor<td::ToStringVisitor, td::String>().c_str()))
            << c.name;
    }
}

TEST_F(PropertiesTest, DeletedKeysAndGroupsAreHiddenUntilSetAgain)
{
    test::Store store = open();
    for (const char* key : {"a/b", "a/c", "ab", "x"})
        store->setKeyValue(key, td::Variant(1));
    // Deleting "a" hides the group under "a/" but not the key "ab", which only shares its first
    // letter; four visible keys become two.
    EXPECT_TRUE(store->deleteKey("a"));
    EXPECT_EQ(store->getNoOfKeys(), 2u);
    EXPECT_EQ(store->getKeyValue("a/b", td::Variant(7)).i4Val(), 7);
    EXPECT_EQ(store->getKeyValue("ab", td::Variant(7)).i4Val(), 1);
    EXPECT_TRUE(store->deleteKey("a/"));
    // "x" is a key and no group, so deleting the group "x/" finds nothing.
    EXPECT_FALSE(store->deleteKey("x/"));
    EXPECT_FALSE(store->deleteKey("nothing"));
    EXPECT_TRUE(store->deleteKey("x"));
    EXPECT_EQ(store->getNoOfKeys(), 1u);
    // Deleted entries stay in memory and in the text form.
    EXPECT_EQ(dump(*store), "a/b:1\na/c:1\nab:1\nx:1\n");

    // Setting a hidden key shows it again with its new value.
    store->setKeyValue("a/b", td::Variant(9));
    EXPECT_EQ(store->getKeyValue("a/b", td::Variant(7)).i4Val(), 9);
    ASSERT_TRUE(store->save());
    // Only visible entries are written: the hidden a/c and x do not come back.
    EXPECT_EQ(dump(*open()), "a/b:9\nab:1\n");
}

TEST_F(PropertiesTest, ToolBarLabels)
{
    test::Store store = open();
    store->setTBLabelVisibility(Type::Report, true);
    // The report bar's setting is kept in the tool's own store under this key.
    EXPECT_EQ(dump(*store), "@Zorbel.Report.showLabel:true\n");
    EXPECT_TRUE(store->getTBLabelVisibility(Type::Report, false));

    // The main tool bar needs an application with an identifier; its setting
    // lives in the application's store.
    for (bool defaultValue : {false, true})
        EXPECT_EQ(store->getTBLabelVisibility(Type::Main, defaultValue), defaultValue);
    // No application exists yet, so this setting is not kept, as the reads below show.
    store->setTBLabelVisibility(Type::Main, true);
    test::TestApplication app;
    store->setTBLabelVisibility(Type::Main, true);
    EXPECT_TRUE(store->getTBLabelVisibility(Type::Main, true));
    EXPECT_FALSE(store->getTBLabelVisibility(Type::Main, false));
    // An identifier alone still leaves the setting unread until it is set again.
    app.pToolBarID = "Main";
    EXPECT_FALSE(store->getTBLabelVisibility(Type::Main, false));
    store->setTBLabelVisibility(Type::Main, true);

    mu::IAppProperties& appStore = *app.getProperties();
    store->setTBLabelVisibility(Type::Main, true);
    EXPECT_TRUE(store->getTBLabelVisibility(Type::Main, false));
    const std::string longID(150, 'L');
    app.pToolBarID = longID.c_str();
    store->setTBLabelVisibility(Type::Main, false);
    // The full 150-character identifier is kept as the key, beside the earlier Main setting in the
    // application's store.
    EXPECT_EQ(dump(appStore), "@" + longID + ".showLabel:false\n@Main.showLabel:true\n");
    // Settings of the main tool bar never reach the tool's own store.
    EXPECT_EQ(dump(*store), "@Zorbel.Report.showLabel:true\n");
}
} // namespace
