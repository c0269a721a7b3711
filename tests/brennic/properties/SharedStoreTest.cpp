// One store saved by two processes at once while a third reads it: every
// save is published whole, so every read finds one save's document and every
// open finds the keys of one save.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <td/BufferString.h>
#include <xml/DOMParser.h>

#include "StoreFixture.h"

namespace
{
namespace fs = std::filesystem;

constexpr int nKeys = 10;
constexpr int nRounds = 200;

// A save writes the same stamp into every key and into a text of characters
// the file must escape, so a document mixed from two saves, cut short or
// misread shows as keys that disagree.
std::string textOf(int stamp) { return "\t<&>\"' \r\n" + std::to_string(stamp); }

void writeSave(mu::IAppProperties& store, int stamp)
{
    for (int k = 0; k < nKeys; ++k)
        store.setKeyValue(("g/k" + std::to_string(k)).c_str(), td::Variant(stamp));
    store.setKeyValue("text", td::Variant(textOf(stamp).c_str()));
}

// Empty when the store holds one save's keys.
std::string faultOf(const mu::IAppProperties& store)
{
    if (store.getNoOfKeys() != nKeys + 1)
        return std::to_string(store.getNoOfKeys()) + " keys";
    const int stamp = store.getKeyValue("g/k0", td::Variant(-1)).i4Val();
    for (int k = 1; k < nKeys; ++k)
        if (store.getKeyValue(("g/k" + std::to_string(k)).c_str(), td::Variant(-1)).i4Val() != stamp)
            return "keys of two saves";
    if (store.getKeyValue("text", td::Variant("")).strVal().c_str() != textOf(stamp))
        return "a text of another save";
    return {};
}

struct Child
{
    pid_t pid;
    int readEnd;
};

// A writer opens the store, checks what it finds, writes its own save and
// saves, round after round; it tells how many opens found no whole save and
// how many saves failed.
Child startWriter(int id)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        int badOpens = 0, failedSaves = 0;
        for (int round = 0; round < nRounds; ++round)
        {
            test::Store store(mu::IAppProperties::getProperties("Org", "tool"));
            badOpens += faultOf(*store).empty() ? 0 : 1;
            writeSave(*store, id * 100000 + round);
            failedSaves += store->save() ? 0 : 1;
        }
        const std::string said = std::to_string(badOpens) + " " + std::to_string(failedSaves);
        const bool told = write(fds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        _exit(told ? 0 : 1);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

class SharedStoreTest : public test::StoreTest
{
};

TEST_F(SharedStoreTest, TwoProcessesSavingWhileAThirdReads)
{
    {
        test::Store first = open();
        writeSave(*first, 0);
        ASSERT_TRUE(first->save());
    }
    const Child writers[] = {startWriter(1), startWriter(2)};

    // This process reads the file, and opens the store, until both are done.
    using Document = xml::DOMParser<td::BufferString<char, 0, 0>, 255, true>;
    int reads = 0, partReads = 0, badOpens = 0;
    std::string firstFault;
    for (int running = 2; running > 0;)
    {
        const std::string text = test::readFile(fileOf());
        Document document;
        const bool whole = document.parseMemory(text.c_str(), nullptr, true) && text.size() > 8 &&
                           text.compare(text.size() - 8, 8, "</plist>") == 0;
        partReads += whole ? 0 : 1;
        const std::string fault = faultOf(*open());
        badOpens += fault.empty() ? 0 : 1;
        if (firstFault.empty())
            firstFault = fault;
        ++reads;
        running = 0;
        for (const Child& w : writers)
            running += waitpid(w.pid, nullptr, WNOHANG) == 0 ? 1 : 0;
    }
    for (const Child& w : writers)
    {
        const test::ChildResult said = test::collectChild(w.pid, w.readEnd);
        EXPECT_EQ(said.output, "0 0") << "a writer's bad opens and failed saves";
    }
    EXPECT_GT(reads, 0);
    EXPECT_EQ(partReads, 0) << "of " << reads << " reads";
    EXPECT_EQ(badOpens, 0) << "of " << reads << " opens; first: " << firstFault;
    // The last save is one writer's last round, and only the store is left.
    test::Store last = open();
    EXPECT_EQ(faultOf(*last), "");
    EXPECT_EQ(last->getKeyValue("g/k0", td::Variant(0)).i4Val() % 100000, nRounds - 1);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fileOf().parent_path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> {"tool.plist"});
}
} // namespace
