#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <td/BufferString.h>
#include <xml/DOMParser.h>

#include "StoreFixture.h"

namespace
{
namespace fs = std::filesystem;
using Document = xml::DOMParser<td::BufferString<char, 4096, 0>, 1023, false>;

// name'text'(children) of the elements under node.
std::string tree(const Document::Node* pNode)
{
    std::string out;
    for (; pNode; pNode = pNode->pNextSibling)
    {
        out += pNode->pName->pStr->c_str();
        if (pNode->pText)
            out += "'" + std::string(pNode->pText->c_str()) + "'";
        if (pNode->pFirstChild)
            out += "(" + tree(pNode->pFirstChild) + ")";
        out += pNode->pNextSibling ? " " : "";
    }
    return out;
}

std::string parsedTree(const fs::path& file)
{
    Document document;
    return document.parseFile(file) ? tree(document.getRootNode()) : "unreadable";
}

class PlistFileTest : public test::StoreTest
{
};

TEST_F(PlistFileTest, WritesGroupsAsNestedDictionaries)
{
    test::Store store = open();
    store->setKeyValue("f", td::Variant(true));
    store->setKeyValue("a/e", td::Variant(3));
    store->setKeyValue("a/b/d", td::Variant(2));
    store->setKeyValue("a/b/c", td::Variant(1));
    ASSERT_TRUE(store->save());
    EXPECT_EQ(test::readFile(fileOf()), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                        "<plist version=\"1.0\">\n"
                                        "\t<dict>\n"
                                        "\t\t<key>a</key>\n"
                                        "\t\t<dict>\n"
                                        "\t\t\t<key>b</key>\n"
                                        "\t\t\t<dict>\n"
                                        "\t\t\t\t<key>c</key>\n"
                                        "\t\t\t\t<integer>1</integer>\n"
                                        "\t\t\t\t<key>d</key>\n"
                                        "\t\t\t\t<integer>2</integer>\n"
                                        "\t\t\t</dict>\n"
                                        "\t\t\t<key>e</key>\n"
                                        "\t\t\t<integer>3</integer>\n"
                                        "\t\t</dict>\n"
                                        "\t\t<key>f</key>\n"
                                        "\t\t<true/>\n"
                                        "\t</dict>\n"
                                        "</plist>");
}

// Keys with empty levels, a leading "/" and characters XML escapes come
// back as they were written; every writable type comes back as the file
// keeps it (integers as 4-byte integers, reals as 4-byte reals of "%g").
TEST_F(PlistFileTest, WrittenFilesReadBackToTheSameEntries)
{
    test::Store store = open();
    const std::pair<const char*, td::Variant> entries[] = {
        {"bool", td::Variant(false)},
        {"byte", td::Variant(td::BYTE(200))},
        {"word", td::Variant(td::WORD(60000))},
        {"int2", td::Variant(td::INT2(-5))},
        {"uint4", td::Variant(4000000000u)},
        {"int4", td::Variant(-42)},
        {"lint8", td::Variant(td::LINT8(1234567890123))},
        {"luint8", td::Variant(td::LUINT8(17))},
        {"real4", td::Variant(1.5f)},
        {"real8", td::Variant(0.123456789)},
        {"text", td::Variant("a<b & \"c\" 'd' > e")},
        {"date", td::Variant(td::Date(2023, 12, 31))},
        {"zeroDate", td::Variant(td::Date())},
        {"time", td::Variant(td::Time(23, 59, 58, 9999))},
        {"dec0", td::Variant(td::Decimal0(12))},
        {"sdec0", td::Variant(td::SmallDecimal0(-7))},
        {"g//x", td::Variant(1)},
        {"g/", td::Variant(2)},
        {"/top", td::Variant(3)},
        {"<&>/\"'", td::Variant(4)},
    };
    for (const auto& [key, value] : entries)
        store->setKeyValue(key, value);
    ASSERT_TRUE(store->save());
    EXPECT_EQ(dump(*open()), "/top:3\n"
                             "<&>/\"':4\n"
                             "bool:false\n"
                             "byte:200\n"
                             "date:2023-12-31\n"
                             "dec0:12\n"
                             "g/:2\n"
                             "g//x:1\n"
                             "int2:-5\n"
                             "int4:-42\n"
                             "lint8:1912276171\n"
                             "luint8:17\n"
                             "real4:1.5\n"
                             "real8:0.123457\n"
                             "sdec0:-7\n"
                             "text:a<b & \"c\" 'd' > e\n"
                             "time:23:59:58.9999\n"
                             "uint4:-294967296\n"
                             "word:60000\n"
                             "zeroDate:0000-00-00\n");
}

// Keys and strings made of white space alone come back as they were and
// stay apart from the empty key and the empty string; the file holds them
// as they stand, as files written before did.
TEST_F(PlistFileTest, WhiteSpaceKeysAndValuesComeBack)
{
    const std::pair<const char*, const char*> entries[] = {
        {"", "empty key"},     {" ", "blank key"},     {"\t\n", "tab and line feed key"},
        {"g/ ", "blank leaf"}, {" /x", "blank group"}, {"space", " "},
        {"tab", "\t"},         {"lf", "\n"},           {"crlf", "\r\n"},
        {"mixed", " \t\n "},   {"padded", "  a  "},    {"empty", ""},
    };
    test::Store store = open();
    for (const auto& [key, value] : entries)
        store->setKeyValue(key, td::Variant(value));
    ASSERT_TRUE(store->save());
    const std::string file = test::readFile(fileOf());
    EXPECT_NE(file.find("<key> </key>"), std::string::npos);
    EXPECT_NE(file.find("<string>\t</string>"), std::string::npos);

    test::Store reread = open();
    EXPECT_EQ(reread->getNoOfKeys(), std::size(entries));
    for (const auto& [key, value] : entries)
        EXPECT_EQ(std::string(reread->getKeyValue(key, td::Variant("missing")).strVal().c_str()), value)
            << "key '" << key << "'";
}

// A type the file has no element for is left out whole: a key written
// without its value would take the next key as its value.
TEST_F(PlistFileTest, ValuesWithoutAnElementAreLeftOut)
{
    test::Store store = open();
    store->setKeyValue("a", td::Variant(1));
    store->setKeyValue("b", td::Variant(td::DateTime(td::Date(2020, 1, 2), td::Time(3, 4, 5, 6))));
    store->setKeyValue("c", td::Variant(td::Decimal2(314)));
    store->setKeyValue("g/only", td::Variant(td::ColorID::red));
    store->setKeyValue("d", td::Variant(4));
    ASSERT_TRUE(store->save());
    EXPECT_EQ(parsedTree(fileOf()), "plist(dict(key'a' integer'1' key'd' integer'4'))");
    EXPECT_EQ(dump(*open()), "a:1\nd:4\n");
}

TEST_F(PlistFileTest, SavesOnlyWhenSomethingChanged)
{
    const fs::path file = place("values.plist");
    const std::string original = test::readFile(file);
    test::Store store = open();
    ASSERT_TRUE(store->save());
    EXPECT_EQ(test::readFile(file), original);

    store->setKeyValue("x", td::Variant(10));
    ASSERT_TRUE(store->save());
    EXPECT_NE(test::readFile(file), original);
    const std::string expected = dump(*store);
    EXPECT_EQ(dump(*open()), expected);

    // A store without a file writes one.
    test::Store fresh = open("fresh");
    ASSERT_TRUE(fresh->save());
    EXPECT_EQ(parsedTree(fileOf("fresh")), "plist(dict)");
}

// A failed write leaves the changes pending: the next save writes them.
TEST_F(PlistFileTest, AFailedSaveIsReportedAndRetried)
{
    const fs::path file = place("values.plist");
    test::Store store = open();
    store->setKeyValue("x", td::Variant(10));
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_FALSE(store->save());
    fs::remove(file);
    EXPECT_TRUE(store->save());
    EXPECT_EQ(open()->getKeyValue("x", td::Variant(0)).i4Val(), 10);
}

// The names in a store's folder.
std::vector<std::string> folderContent(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(PlistFileTest, AWriteCutShortKeepsTheLastGoodStore)
{
    const fs::path file = place("values.plist");
    test::Store store = open();
    store->setKeyValue("x", td::Variant(10));
    ASSERT_TRUE(store->save());
    const std::string good = test::readFile(file);

    // The new content cannot be written whole (a file size limit below it,
    // as a full disk): the store on disk stays whole and nothing is left
    // beside it.
    store->setKeyValue("x", td::Variant(11));
    store->setKeyValue("long", td::Variant(std::string(4000, 'a').c_str()));
    const test::ChildResult cut = test::runInChild([&store] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize {1000, 1000};
        setrlimit(RLIMIT_FSIZE, &fileSize);
        return std::string(store->save() ? "saved" : "refused");
    });
    EXPECT_EQ(cut.output, "refused");
    EXPECT_EQ(test::readFile(file), good);
    EXPECT_EQ(folderContent(file.parent_path()), std::vector<std::string> {"tool.plist"});

    EXPECT_TRUE(store->save());
    EXPECT_EQ(folderContent(file.parent_path()), std::vector<std::string> {"tool.plist"});
    EXPECT_EQ(open()->getKeyValue("x", td::Variant(0)).i4Val(), 11);
}

TEST_F(PlistFileTest, UnreadableFilesAreKeptBesideTheNewOne)
{
    const fs::path file = place("broken.plist");
    const std::string original = test::readFile(file);
    fs::path copy = file;
    copy += ".bak";

    test::Store store = open();
    EXPECT_EQ(dump(*store), "kept:1\n");
    store->setKeyValue("new", td::Variant(2));

    // Without room for the copy nothing is written.
    fs::create_directory(copy);
    EXPECT_FALSE(store->save());
    EXPECT_EQ(test::readFile(file), original);
    fs::remove(copy);

    ASSERT_TRUE(store->save());
    EXPECT_EQ(test::readFile(copy), original);
    EXPECT_EQ(dump(*open()), "kept:1\nnew:2\n");
}

// The copy is of the file that could not be read: once another process's
// save has replaced it, there is nothing to keep, and the last save wins.
TEST_F(PlistFileTest, AnUnreadableFileReplacedSinceIsNotKept)
{
    const fs::path file = place("broken.plist");
    test::Store store = open();
    store->setKeyValue("mine", td::Variant(1));
    {
        test::Store other = open("other");
        other->setKeyValue("theirs", td::Variant(2));
        ASSERT_TRUE(other->save());
    }
    fs::rename(fileOf("other"), file);
    ASSERT_TRUE(store->save());
    EXPECT_EQ(folderContent(file.parent_path()), std::vector<std::string> {"tool.plist"});
    EXPECT_EQ(dump(*open()), "kept:1\nmine:1\n");
}

// Each text is a whole file; the store reads what comes before a fault.
TEST_F(PlistFileTest, FilesThatBreakTheLayoutAreNotLoaded)
{
    const std::string head = "<?xml version=\"1.0\"?>\n";
    struct Case
    {
        std::string text;
        std::string entries;
        bool loaded;
    };
    const Case cases[] = {
        {head + "<plist><dict/></plist>", "", true},
        {head + "<plist><dict><key>a</key><integer>1</integer></dict><other/></plist>", "a:1\n", true},
        {head + "<plist><array/></plist>", "", false},
        {head + "<list><dict/></list>", "", false},
        {head + "<plist/>", "", false},
        {head + "<plist><dict><key>a</key><integer>1</integer><key>b</key></dict></plist>", "a:1\n", false},
        {head + "<plist><dict><key>a</key><dict><string>x</string><key>b</key></dict></dict></plist>", "", false},
        {head + "<plist><dict><key>a</key><integer>1</integer>", "", false},
        {"not xml", "", false},
        {"", "", false},
    };
    for (const Case& c : cases)
    {
        test::TempFolder home;
        test::ScopedEnv setHome("HOME", home.path().string());
        const fs::path file = home / "Org" / "tool" / "tool.plist";
        fs::create_directories(file.parent_path());
        test::writeFile(file, c.text);
        test::Store store = open();
        EXPECT_EQ(dump(*store), c.entries) << c.text;
        ASSERT_TRUE(store->save()) << c.text;
        // An unchanged store that read its file leaves it alone; one that
        // could not read it keeps a copy before writing.
        EXPECT_EQ(test::readFile(file) == c.text, c.loaded) << c.text;
        EXPECT_EQ(fs::exists(file.string() + ".bak"), !c.loaded) << c.text;
    }
}

std::string repeat(const std::string& text, int n)
{
    std::string out;
    out.reserve(text.size() * std::size_t(n));
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

// Kilobytes of a field of this process's status: VmRSS its present size,
// VmHWM its peak.
long statusKB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// In a child process: how far the process grows beyond its present size
// while work runs, in megabytes, after what work says. The child may not
// grow by gigabytes nor write a file of more than 256 MB: a cost that grows
// with the square of the depth ends it instead.
test::ChildResult growthInChild(const std::function<std::string()>& work)
{
    return test::runInChild([&work] {
        const rlimit fileSize {256ul << 20, 256ul << 20};
        setrlimit(RLIMIT_FSIZE, &fileSize);
#if !defined(__SANITIZE_ADDRESS__) // whose allocator reserves more address space than that
        const rlim_t space = (rlim_t(statusKB("VmSize")) << 10) + (2ul << 30);
        const rlimit addressSpace {space, space};
        setrlimit(RLIMIT_AS, &addressSpace);
#endif
        // the peak starts again at the present size
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKB("VmRSS");
        const std::string said = work();
        return said + " " + std::to_string((statusKB("VmHWM") - before) / 1024);
    });
}

// A deep group costs the length of its own name: the store keeps one prefix
// while it reads, not a copy per level (20,000 levels took 436 MB, 100,000
// took 10.7 GB), and the file it writes opens at most 64 groups, the rest of
// a deeper key being the leaf's name (each open group indented every line
// inside it: 20,000 levels wrote 600 MB). The other keys of the file stay.
TEST_F(PlistFileTest, DeepGroupsCostInProportionToTheFile)
{
    const long boundMB = 128; // catches growth with the square of the depth, far above a linear read
    for (int n : {20000, 100000})
    {
        const std::string deepKey = repeat("a/", n) + "v";
        fs::create_directories(fileOf().parent_path());
        test::writeFile(fileOf(), "<?xml version=\"1.0\"?>\n<plist><dict>" + repeat("<key>a</key><dict>", n) +
                                      "<key>v</key><integer>5</integer>" + repeat("</dict>", n) +
                                      "<key>z</key><integer>7</integer></dict></plist>");
        const test::ChildResult read = growthInChild([&deepKey] {
            test::Store store = open();
            return std::to_string(store->getNoOfKeys()) + " " +
                   std::to_string(store->getKeyValue(deepKey.c_str(), td::Variant(0)).i4Val()) + " " +
                   std::to_string(store->getKeyValue("z", td::Variant(0)).i4Val());
        });
        ASSERT_EQ(read.exitCode, 0) << n;
        std::istringstream readSaid(read.output);
        long nKeys = 0, deep = 0, z = 0, grewMB = 0;
        readSaid >> nKeys >> deep >> z >> grewMB;
        EXPECT_EQ(nKeys, 2) << n;
        EXPECT_EQ(deep, 5) << n;
        EXPECT_EQ(z, 7) << n;
        EXPECT_LT(grewMB, boundMB) << n << " levels read";

        fs::remove(fileOf());
        const test::ChildResult written = growthInChild([&deepKey] {
            test::Store store = open();
            store->setKeyValue(deepKey.c_str(), td::Variant(6));
            store->setKeyValue("z", td::Variant(8));
            return std::string(store->save() ? "saved" : "failed");
        });
        ASSERT_EQ(written.exitCode, 0) << n;
        EXPECT_EQ(written.output.substr(0, 6), "saved ") << n;
        EXPECT_LT(std::stol(written.output.substr(6)), boundMB) << n << " levels written";
        EXPECT_LT(fs::file_size(fileOf()), 2 * deepKey.size()) << n;
        test::Store again = open();
        EXPECT_EQ(again->getKeyValue(deepKey.c_str(), td::Variant(0)).i4Val(), 6) << n;
        EXPECT_EQ(again->getKeyValue("z", td::Variant(0)).i4Val(), 8) << n;
    }
}

TEST_F(PlistFileTest, ExportWritesTheSameFileElsewhere)
{
    test::Store store = open();
    store->setKeyValue("a/b", td::Variant(1));
    ASSERT_TRUE(store->exportTo(td::String((tmp / "export").c_str())));
    ASSERT_TRUE(store->save());
    EXPECT_EQ(test::readFile(tmp / "export" / "Org" / "tool.plist"), test::readFile(fileOf()));

    test::Store noFolder(mu::IAppProperties::getProperties("", "plain"));
    noFolder->setKeyValue("k", td::Variant(2));
    ASSERT_TRUE(noFolder->exportTo(td::String((tmp / "export").c_str())));
    EXPECT_EQ(parsedTree(tmp / "export" / "plain.plist"), "plist(dict(key'k' integer'2'))");
    EXPECT_FALSE(store->exportTo(td::String((tmp / "export" / "Org" / "tool.plist" / "x").c_str())));
}
} // namespace
