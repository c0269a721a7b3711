/*
 * Checks mem::Buffer, a linked list of records that each hold a data chunk and a used count,
 * through its public methods. The tests cover appending and reading across record ends, and copies
 * that share one list through an owner count. They also cover reserving and rewinding records,
 * records that point into existing strings, pattern search, deflate and inflate, and loading and
 * saving files. Most tests use the main thread's allocator or a local BufferAllocator whose
 * records hold 1024 bytes, so sizes such as 1024, 2048 and 3072 in the expectations are whole
 * records. The helpers judge results apart from the buffer's own code: they flatten a buffer to a
 * std::string, list the used bytes of each record, make repeatable sample text and inflate with
 * zlib directly.
 */
#include <gtest/gtest.h>

#include <mem/BufferAllocator.h>
#include <mem/Buffer.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Entry = mem::Buffer::Entry;
using Allocator = mem::BufferAllocator<1024, 65536, 2048>;

// Flattens every record into one td::String and copies it by its length, so NUL bytes in the
// content survive the conversion.
std::string contentOf(const mem::Buffer& b)
{
    td::String s = b.toString();
    return std::string(s.c_str(), s.length());
}

// Lists the used bytes of each record from first to last, for example {1024, 1024, 452} for 2500
// bytes appended to an empty buffer with 1024-byte records.
std::vector<unsigned> usedSizes(const mem::Buffer& b)
{
    std::vector<unsigned> sizes;
    for (const Entry* p = b.getFirstEntry(); p; p = p->pNext)
        sizes.push_back(p->value.used);
    return sizes;
}

// Text with some repetition so that deflate has something to do, and some
// variety so that it is not trivial.
std::string sampleText(size_t n)
{
    std::string s;
    // A fixed seed gives the same text on every run and for every call with the same n; each step
    // of the linear congruential formula below picks a number from 0 to 999 for one line.
    unsigned x = 12345;
    while (s.size() < n)
    {
        x = x * 1103515245u + 12345u;
        s += "line " + std::to_string((x >> 16) % 1000) + " of the sample;\n";
    }
    // Cuts the last line so the length is exactly n, which the size expectations rely on.
    s.resize(n);
    return s;
}

// zlib's own one-shot inflate, found in the zlib that the library loaded.
std::string inflateWithZlib(const std::string& compressed, size_t expectedSize)
{
    using Uncompress = int (*)(unsigned char*, unsigned long*, const unsigned char*, unsigned long);
    // Searches the symbols already loaded in the process, so the check runs the zlib that the
    // buffer library loaded.
    auto uncompress = reinterpret_cast<Uncompress>(dlsym(RTLD_DEFAULT, "uncompress"));
    if (!uncompress)
        ADD_FAILURE() << "zlib's uncompress not found";
    // Sixteen spare bytes let a result slightly longer than expected still inflate, so the
    // comparison shows the difference instead of zlib reporting that its output space is full.
    std::string out(expectedSize + 16, '\0');
    unsigned long outLen = out.size();
    int ret = uncompress ? uncompress(reinterpret_cast<unsigned char*>(out.data()), &outLen,
                                      reinterpret_cast<const unsigned char*>(compressed.data()), compressed.size())
                         : -1;
    // zlib's uncompress returns 0 (Z_OK) on success; on any failure the result is emptied, so the
    // caller's comparison fails as well.
    EXPECT_EQ(ret, 0) << "zlib could not inflate the stream";
    out.resize(ret == 0 ? outLen : 0);
    return out;
}

// Makes a folder named after the process id under the system temporary folder and removes it, with
// everything in it, on destruction; file() writes content and returns its path, while path() only
// builds a path.
class TempDir
{
public:
    TempDir()
        : _path(std::filesystem::temp_directory_path() / ("buffers_" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(_path);
    }
    ~TempDir() { std::filesystem::remove_all(_path); }
    std::string file(const char* name, const std::string& content) const
    {
        std::string path = (_path / name).string();
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string path(const char* name) const { return (_path / name).string(); }

private:
    std::filesystem::path _path;
};
} // namespace

TEST(BufferTest, AppendFillsChunksInOrderWithoutMovingThem)
{
    mem::Buffer b(mu::getMainThreadBufferAllocator());
    std::string text = sampleText(2500);
    Entry* at = nullptr;
    ASSERT_TRUE(b.append(text.data(), 1000, at));
    char* firstChunk = b.getFirstChunk();
    // The first 1000 bytes leave 24 free in the first record; the next 1500 fill those 24, then a
    // full record of 1024, then 452 bytes in a third (24 + 1024 + 452 = 1500).
    ASSERT_TRUE(b.append(text.data() + 1000, 1500, at));

    EXPECT_EQ(usedSizes(b), (std::vector<unsigned> {1024, 1024, 452}));
    // Growing adds records after the first instead of moving data, so a pointer into an earlier
    // chunk stays valid.
    EXPECT_EQ(b.getFirstChunk(), firstChunk);
    EXPECT_EQ(at, b.getFirstEntry()->pNext->pNext);
    EXPECT_EQ(b.getNumberOfChunks(), 3u);
    EXPECT_EQ(b.getTotalSize(), 2500u);
    EXPECT_EQ(b.getTotalCapacity(), 3072u);
    // Bytes processed up to at with offset 10: the 1024 + 1024 bytes of the two earlier records
    // plus 10, which is 2058.
    EXPECT_EQ(b.getTotalProcessed(at, 10), 2058u);
    EXPECT_EQ(contentOf(b), text);

    std::string head(100, '\0');
    ASSERT_TRUE(b.getHeadingData(head.data(), 99, true));
    EXPECT_EQ(head.substr(0, 99), text.substr(0, 99));
    EXPECT_EQ(head[99], '\0');
    // Overwrites the first four bytes in place; the length stays 2500.
    ASSERT_TRUE(b.replaceBegin("HEAD", 4));
    EXPECT_EQ(contentOf(b), "HEAD" + text.substr(4));
    std::string tooLong(2501, '\0');
    // One byte more than the 2500 held, so the request is refused rather than partly served.
    EXPECT_FALSE(b.getDataFromBegin(tooLong.data(), tooLong.size()));
}

TEST(BufferTest, BufferWithoutAllocatorRefusesToGrow)
{
    // With no allocator there is nowhere to get records from, so every attempt to grow fails and
    // the buffer stays empty.
    mem::Buffer b;
    Entry* at = nullptr;
    EXPECT_FALSE(b.append("abc", 3, at));
    EXPECT_FALSE(b.reserve(10));
    EXPECT_TRUE(b.isEmpty());
    EXPECT_TRUE(b.toString().isEmpty());
}

TEST(BufferTest, CopiesShareTheListAndTheLastOwnerFreesIt)
{
    mem::Buffer b(mu::getMainThreadBufferAllocator());
    Entry* at = nullptr;
    // Here a length of 0 is taken as the whole NUL-terminated text, as the content check below
    // expects.
    b.append("shared text", 0, at);
    {
        mem::Buffer copy1(b);
        mem::Buffer copy2(mu::getMainThreadBufferAllocator());
        copy2 = copy1;
        EXPECT_EQ(copy2.getFirstEntry(), b.getFirstEntry());
        // Three holders share the list and the count reads 2, so it counts the owners beyond the
        // first.
        EXPECT_EQ(b.getFirstEntry()->value.extraOwners, 2u);
    }
    // Leaving the block drops both copies and the count falls back to 0, while the list lives on
    // with b.
    EXPECT_EQ(b.getFirstEntry()->value.extraOwners, 0u);
    EXPECT_EQ(contentOf(b), "shared text");

    // The last owner need not be the first one.
    mem::Buffer* pFirst = new mem::Buffer(b);
    // b gives up its share and is left empty; the copy still holds the list and frees it when
    // deleted.
    b.releaseRef();
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(contentOf(*pFirst), "shared text");
    delete pFirst;
}

TEST(BufferTest, OwnerCountsOfOtherAllocatorsSurviveCopiesOnManyThreads)
{
    Allocator allocator;
    mem::Buffer b(&allocator);
    Entry* at = nullptr;
    b.append("x", 1, at);
    // The flag holds every thread back until all have started, so the copies overlap as much as
    // possible.
    std::atomic<bool> go {false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < 20000; ++i)
            {
                // Each iteration raises and then lowers the shared owner count, so after 80000
                // rounds over 4 threads the count must be back at 0.
                mem::Buffer copy(b);
                mem::Buffer other(&b);
            }
        });
    go = true;
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(b.getFirstEntry()->value.extraOwners, 0u);
    EXPECT_EQ(contentOf(b), "x");
}

TEST(BufferTest, ReserveRewindsRecordsAndGivesBackWhatIsNotNeeded)
{
    Allocator allocator;
    mem::Buffer b(&allocator);
    std::string text(3072, 'a');
    Entry* at = nullptr;
    b.append(text.data(), text.size(), at);
    ASSERT_EQ(usedSizes(b), (std::vector<unsigned> {1024, 1024, 1024}));
    Entry* first = b.getFirstEntry();

    // 3000 bytes need three records of 1024, so all three stay and each is rewound to 0 used
    // bytes.
    ASSERT_TRUE(b.reserve(3000));
    EXPECT_EQ(usedSizes(b), (std::vector<unsigned> {0, 0, 0}));
    // 1000 bytes fit in one record: the first is kept and the other two go back to the allocator.
    ASSERT_TRUE(b.reserve(1000));
    EXPECT_EQ(usedSizes(b), (std::vector<unsigned> {0}));
    EXPECT_EQ(b.getFirstEntry(), first);
    // 2049 bytes need three records again, since 2 × 1024 = 2048 is one byte short, so capacity
    // returns to 3072.
    ASSERT_TRUE(b.reserve(2049));
    EXPECT_EQ(b.getTotalCapacity(), 3072u);
    EXPECT_FALSE(b.reserve(0));

    // A shared buffer leaves the list to the other owner.
    mem::Buffer copy(b);
    // b's first record now differs from the copy's, and the copy is left as the only owner with a
    // count of 0.
    ASSERT_TRUE(b.reserve(10));
    EXPECT_NE(b.getFirstEntry(), copy.getFirstEntry());
    EXPECT_EQ(copy.getFirstEntry()->value.extraOwners, 0u);
}

TEST(BufferTest, RecordsOverStringsAreReadButNeverWritten)
{
    const td::String strings[] = {"ab", "", "cde"};
    Allocator allocator;
    // Each record points into its string without a copy, and an empty string still gets a record,
    // as the used sizes 2, 0 and 3 show.
    mem::Buffer b(strings, 3, &allocator);
    EXPECT_EQ(usedSizes(b), (std::vector<unsigned> {2, 0, 3}));
    EXPECT_EQ(b.getFirstChunk(), strings[0].c_str());

    // Appending a buffer whose middle record is empty copies all records.
    mem::Buffer target(&allocator);
    Entry* at = nullptr;
    ASSERT_TRUE(target.append(b, at, 0));
    EXPECT_EQ(contentOf(target), "abcde");

    at = nullptr;
    // Growing adds a pooled record after the string records instead of writing into the strings.
    ASSERT_TRUE(b.append("XY", 2, at));
    EXPECT_EQ(contentOf(b), "abcdeXY");
    // The first record lies over a string, so replacing its start is refused.
    EXPECT_FALSE(b.replaceBegin("zz", 2));
    // Reserving rebuilds the buffer from pooled records, so the next append starts over at offset
    // 0 and the strings stay as they were.
    ASSERT_TRUE(b.reserve(5));
    at = nullptr;
    ASSERT_TRUE(b.append("12345", 5, at));
    EXPECT_EQ(contentOf(b), "12345");
    EXPECT_STREQ(strings[0].c_str(), "ab");
    EXPECT_STREQ(strings[2].c_str(), "cde");
}

TEST(BufferTest, FindFirstReportsTheFirstMatchAnywhereInTheContent)
{
    struct Case
    {
        std::string content;
        std::string pattern;
        unsigned expected;
    };
    // npos marks no match; any other result is the byte offset of the first match counted over the
    // whole content.
    const unsigned none = mem::Buffer::npos;
    // 1022 x's leave two bytes of a 1024-byte record, so "abcd" starts at 1022 and ends in the
    // next record. With 5000 a's and a b, the 1501-byte pattern, longer than a record, matches
    // only at 5000 - 1500 = 3500.
    const Case cases[] = {
        {"xxab", "ab", 2},
        {"aaab", "aab", 1}, // a failed partial match must not skip a start
        {"abababc", "ababc", 2},
        {"ab", "ab", 0},
        {"", "a", none}, // not-found is no position, also when empty
        {"abc", "abd", none},
        {"ab", "abc", none},
        {std::string(1022, 'x') + "abcd", "abcd", 1022}, // across two chunks
        {std::string(5000, 'a') + "b", std::string(1500, 'a') + "b", 3500},
    };
    for (const Case& c : cases)
    {
        mem::Buffer b(mu::getMainThreadBufferAllocator());
        Entry* at = nullptr;
        b.append(c.content.data(), c.content.size(), at);
        EXPECT_EQ(b.findFirst(c.pattern.data(), c.pattern.size()), c.expected)
            << c.pattern.substr(0, 10) << " in " << c.content.substr(0, 10);
    }
    // The pieces hold "xaab" with an empty record between the second and third bytes, so the match
    // at 1 crosses records and skips the empty one.
    const td::String pieces[] = {"xa", "", "a", "b"};
    mem::Buffer b(pieces, 4, mu::getMainThreadBufferAllocator());
    EXPECT_EQ(b.findFirst("aab", 3), 1u);
}

TEST(BufferTest, ReadingPositionsWalkTheRecords)
{
    mem::Buffer b(mu::getMainThreadBufferAllocator());
    std::string text = sampleText(2500);
    Entry* at = nullptr;
    b.append(text.data(), text.size(), at);

    // Chunk by chunk.
    mem::Buffer::ReadPosition pos = b.begin();
    std::string read;
    while (read.size() < text.size())
    {
        // Each call returns a pointer and a length of contiguous bytes and moves the position past
        // them; the loop ends once every byte has been read.
        auto [data, n] = b.getDataChunk(pos.pEntry, pos.offset);
        read.append(data, n);
    }
    EXPECT_EQ(read, text);

    // Copies across record ends, and stops at the end of the content.
    const Entry* e = b.getFirstEntry();
    unsigned offset = 1000;
    std::string piece(100, '\0');
    // From offset 1000 the copy takes the first record's last 24 bytes and 76 bytes of the second,
    // leaving e on the second record at offset 76.
    ASSERT_EQ(b.getDataChunk(piece.data(), 100, e, offset), 100u);
    EXPECT_EQ(piece, text.substr(1000, 100));
    EXPECT_EQ(e, b.getFirstEntry()->pNext);
    EXPECT_EQ(offset, 76u);
    std::string rest(3000, '\0');
    // Only 2500 - 1100 = 1400 bytes remain, so the copy stops short of the 3000 asked for.
    EXPECT_EQ(b.getDataChunk(rest.data(), 3000, e, offset), 1400u);

    e = b.getFirstEntry();
    offset = 0;
    // 2100 bytes pass the two full records (2048) and land 52 bytes into the third.
    b.moveProcessedPos(2100, e, offset);
    EXPECT_EQ(e, b.getFirstEntry()->pNext->pNext);
    EXPECT_EQ(offset, 52u);
    // The third record holds 452 bytes, so 400 bytes from offset 52 are contiguous and 401 are
    // not.
    EXPECT_EQ(b.getContinuousReadingDataChunk(400, e, offset), e->value.data + 52);
    EXPECT_EQ(b.getContinuousReadingDataChunk(401, e, offset), nullptr);
    const Entry* first = b.getFirstEntry();
    // An offset at a record's end (1024) is read as the start of the next record.
    EXPECT_EQ(b.getContinuousReadingDataChunk(10, first, 1024), first->pNext->value.data);

    // Records before the reading position can be given back.
    b.relaseChunksUntilCurrent(e);
    EXPECT_EQ(b.getFirstEntry(), e);
    EXPECT_EQ(contentOf(b), text.substr(2048));
}

TEST(BufferTest, WritingPositionsFillReservedRecords)
{
    mem::Buffer b(mu::getMainThreadBufferAllocator());
    // 2048 bytes reserve two records of 1024 to write into.
    ASSERT_TRUE(b.reserve(2048));
    Entry* at = b.writer();
    char* p = b.getContinuousWritingDataChunk(1000, at);
    ASSERT_EQ(p, at->value.data);
    std::memset(p, 'a', 1000);
    ASSERT_TRUE(b.moveBy(1000, at));
    // After 1000 bytes only 24 remain in the first record, so a contiguous run of 25 is refused.
    EXPECT_EQ(b.getContinuousWritingDataChunk(25, at), nullptr);
    p = b.getContinuousWritingDataChunk(24, at);
    std::memset(p, 'b', 24);
    ASSERT_TRUE(b.moveBy(24, at));
    // With the first record full, the next contiguous run comes from the start of the second.
    p = b.getContinuousWritingDataChunk(1024, at);
    ASSERT_EQ(p, at->pNext->value.data);
    std::memset(p, 'c', 1024);
    ASSERT_TRUE(b.moveBy(1024, at));
    EXPECT_EQ(contentOf(b), std::string(1000, 'a') + std::string(24, 'b') + std::string(1024, 'c'));
    // Both reserved records are full, so moving one more byte fails.
    EXPECT_FALSE(b.moveBy(1, at));

    Entry* end = nullptr;
    // moveToEnd points end at the last record of the list.
    b.moveToEnd(end);
    EXPECT_EQ(end, b.getFirstEntry()->pNext);
}

TEST(BufferTest, DeflatedContentInflatesBackByteForByte)
{
    TempDir dir;
    std::string text = sampleText(20000);
    std::string path = dir.file("sample.txt", text);

    mem::Buffer raw(mu::getMainThreadBufferAllocator());
    Entry* at = nullptr;
    // Level 0 copies the file as it is; the count returned is the number of file bytes read.
    EXPECT_EQ(raw.appendFileContent(path.c_str(), at, 0), text.size());
    EXPECT_EQ(contentOf(raw), text);

    mem::Buffer packed(mu::getMainThreadBufferAllocator());
    at = nullptr;
    // At level 6 the return is still 20000, the input size, not the size of the compressed output.
    EXPECT_EQ(packed.appendFileContent(path.c_str(), at, 6), text.size());
    std::string stream = contentOf(packed);
    // The repetitive sample must shrink to under half, 10000 bytes.
    EXPECT_LT(stream.size(), text.size() / 2);
    EXPECT_EQ(inflateWithZlib(stream, text.size()), text);

    // Buffer to buffer, each level.
    for (int level = 1; level <= 9; ++level)
    {
        mem::Buffer out(mu::getMainThreadBufferAllocator());
        at = nullptr;
        ASSERT_TRUE(out.append(raw, at, level));
        EXPECT_EQ(inflateWithZlib(contentOf(out), text.size()), text) << "level " << level;
    }
    mem::Buffer out(mu::getMainThreadBufferAllocator());
    at = nullptr;
    // Levels 1 to 9 work; 10 is refused by append, and 12 makes zlibCompress return 0 bytes.
    EXPECT_FALSE(out.append(raw, at, 10));
    EXPECT_EQ(out.zlibCompress(raw, at, 12), 0u);

    // And inflated again by the buffer itself, into a buffer and a file.
    mem::Buffer back(mu::getMainThreadBufferAllocator());
    at = nullptr;
    // The buffer inflates its own stream, into another buffer here and into an output stream
    // below.
    ASSERT_TRUE(packed.zlibDecompress(back, at));
    EXPECT_EQ(contentOf(back), text);
    std::string outPath = dir.path("inflated.txt");
    {
        std::ofstream f(outPath, std::ios::binary);
        ASSERT_TRUE(packed.zlibDecompress(f));
    }
    // The block above ends f's life, so the inflated file is closed and complete before it is
    // loaded back.
    mem::Buffer fromFile(mu::getMainThreadBufferAllocator());
    EXPECT_EQ(fromFile.loadFile(outPath.c_str(), 0), text.size());
    EXPECT_EQ(contentOf(fromFile), text);
}

// A buffer holding text, and the zlib stream the buffer makes of it.
struct Deflated
{
    // The members are built before this body runs, so raw and packed already have the main
    // thread's allocator; packed ends up holding raw deflated at level 6, and stream holds those
    // bytes.
    explicit Deflated(const std::string& text)
    {
        Entry* at = nullptr;
        raw.append(text.data(), text.size(), at);
        at = nullptr;
        EXPECT_TRUE(packed.append(raw, at, 6));
        stream = contentOf(packed);
    }
    mem::Buffer raw {mu::getMainThreadBufferAllocator()};
    mem::Buffer packed {mu::getMainThreadBufferAllocator()};
    std::string stream;
};

TEST(BufferTest, DamagedOrTruncatedStreamIsRefused)
{
    const Deflated deflated(sampleText(5000));
    const std::string& stream = deflated.stream;
    // packed shares the list of deflated.packed through the owner count.
    mem::Buffer packed(deflated.packed);
    Entry* at = nullptr;

    std::string damaged = stream;
    damaged[stream.size() / 2] ^= 0x55;
    damaged[stream.size() / 2 + 1] ^= 0x55;
    // Refused inputs: the first half of the stream, the stream with two bytes changed in the
    // middle, plain text and no bytes at all.
    const std::string inputs[] = {stream.substr(0, stream.size() / 2), damaged, "not a zlib stream", ""};
    for (const std::string& input : inputs)
    {
        mem::Buffer in(mu::getMainThreadBufferAllocator());
        at = nullptr;
        in.append(input.data(), input.size(), at);
        mem::Buffer out(mu::getMainThreadBufferAllocator());
        Entry* outAt = nullptr;
        EXPECT_FALSE(in.zlibDecompress(out, outAt)) << input.size() << " bytes";
    }
    // A buffer cannot inflate into the list it reads.
    mem::Buffer copy(packed);
    at = nullptr;
    EXPECT_FALSE(packed.zlibDecompress(copy, at));
}

// Bytes after the end of the stream are no part of what was compressed: a
// stream followed by anything, in its own record or in a later one, is
// refused; an empty record after it is nothing.
TEST(BufferTest, BytesAfterTheStreamAreRefused)
{
    const std::string text = sampleText(3000);
    const std::string stream = Deflated(text).stream;
    Entry* at = nullptr;
    struct Case
    {
        std::vector<td::String> records;
        bool inflates;
    };
    // whole is the stream as one record; the other cases add bytes in the same record, in a later
    // record or behind an empty record, or append a second full stream.
    const td::String whole(stream.data(), stream.size());
    const Case cases[] = {
        {{whole}, true},
        {{whole, td::String()}, true},
        {{td::String((stream + "x").c_str(), stream.size() + 1)}, false},
        {{td::String((stream + '\0').c_str(), stream.size() + 1)}, false},
        {{whole, td::String("x")}, false},
        {{whole, td::String(), td::String("\n")}, false},
        {{whole, whole}, false},
    };
    for (const Case& c : cases)
    {
        const mem::Buffer in(c.records.data(), c.records.size(), mu::getMainThreadBufferAllocator());
        mem::Buffer out(mu::getMainThreadBufferAllocator());
        at = nullptr;
        EXPECT_EQ(in.zlibDecompress(out, at), c.inflates) << c.records.size() << " records";
        // What the stream holds is written either way.
        EXPECT_EQ(contentOf(out), text);
    }
}

TEST(BufferTest, FilesLoadAndSave)
{
    TempDir dir;
    std::string text = sampleText(3000);
    mem::Buffer b(mu::getMainThreadBufferAllocator());
    Entry* at = nullptr;
    b.append(text.data(), text.size(), at);
    std::string path = dir.path("saved.bin");
    ASSERT_TRUE(b.saveToFile(path.c_str()));

    mem::Buffer loaded(mu::getMainThreadBufferAllocator());
    at = nullptr;
    loaded.append("old", 3, at);
    // Loading replaces the earlier content: "old" is gone and the count returned is the file size.
    EXPECT_EQ(loaded.loadFile(path.c_str(), 0), text.size());
    EXPECT_EQ(contentOf(loaded), text);

    // A missing or empty file, or a folder, leaves the buffer as it was.
    EXPECT_EQ(loaded.loadFile(dir.path("missing").c_str(), 0), 0u);
    EXPECT_EQ(loaded.loadFile(dir.file("empty", "").c_str(), 0), 0u);
    // This path is the temporary folder itself, not a file.
    EXPECT_EQ(loaded.loadFile(dir.path(".").c_str(), 0), 0u);
    EXPECT_EQ(contentOf(loaded), text);
    at = nullptr;
    EXPECT_EQ(loaded.appendFileContent(dir.path("missing").c_str(), at, 0), 0u);

    // Opening fails because the folders do not exist.
    EXPECT_FALSE(b.saveToFile(dir.path("no/such/folder/file").c_str()));
    // A device that accepts the open but no byte: the failure shows in the
    // write or at the close, and must be reported.
    if (std::filesystem::exists("/dev/full"))
    {
        EXPECT_FALSE(b.saveToFile("/dev/full"));
    }
}

TEST(BufferTest, AppendingABufferToItselfCopiesWhatWasThereOnce)
{
    mem::Buffer b(mu::getMainThreadBufferAllocator());
    std::string text = sampleText(1500);
    Entry* at = nullptr;
    b.append(text.data(), text.size(), at);
    // The appended content is what b held when the call began, so b doubles once rather than
    // growing without end; at continues from the earlier append.
    ASSERT_TRUE(b.append(b, at, 0));
    EXPECT_EQ(contentOf(b), text + text);

    // A copy shares the list, so appending it is appending to itself too.
    mem::Buffer copy(b);
    // The 3000 bytes in the shared list are appended to that same list, giving four copies of the
    // text in both buffers.
    ASSERT_TRUE(b.append(copy, at, 0));
    EXPECT_EQ(contentOf(b), text + text + text + text);
    EXPECT_EQ(contentOf(copy), contentOf(b));
}

namespace
{
// Serves a fixed number of data chunks, then reports that memory ran out.
class ScarceAllocator final : public mem::IBufferAllocator
{
public:
    // The count is the number of 1024-byte data chunks still allowed.
    explicit ScarceAllocator(size_t chunks)
        : _chunksLeft(chunks)
    {
    }
    bool allocate(ChunkList& list, Entry* after, size_t n) override
    {
        // Rounds up to whole chunks: 2000 bytes need (2000 + 1023) / 1024 = 2.
        size_t chunks = (n + 1023) / 1024;
        // A request larger than what is left is refused whole before the pool is asked, so no
        // chunk is taken for it.
        if (chunks > _chunksLeft)
            return false;
        _chunksLeft -= chunks;
        return _pool.allocate(list, after, n);
    }
    // Records over strings use no data chunks, so they do not count against the limit.
    bool allocateFromStringArray(ChunkList& list, const td::String* strings, size_t n) override
    {
        return _pool.allocateFromStringArray(list, strings, n);
    }
    // Chunks given back go straight to the pool and do not raise the remaining count.
    void release(ChunkList& list) override { _pool.release(list); }
    Entry* releaseFirstEntry(ChunkList& list) override { return _pool.releaseFirstEntry(list); }
    void releasBeforeEntry(ChunkList& list, Entry* entry) override { _pool.releasBeforeEntry(list, entry); }
    void releasAfterEntry(Entry* entry) override { _pool.releasAfterEntry(entry); }
    size_t getUnitChunkSize() const override { return 1024; }

private:
    Allocator _pool;
    size_t _chunksLeft;
};
} // namespace

TEST(BufferTest, AllocatorThatRunsOutIsReportedAsFailure)
{
    ScarceAllocator allocator(2);
    mem::Buffer b(&allocator);
    std::string text = sampleText(3000);
    Entry* at = nullptr;
    // 3000 bytes need three chunks but only two are left, so nothing is taken and the buffer stays
    // empty.
    EXPECT_FALSE(b.append(text.data(), 3000, at));
    EXPECT_TRUE(b.isEmpty());

    // What fits stays; the rest is refused.
    ASSERT_TRUE(b.append(text.data(), 2000, at));
    // The first 48 of the 100 bytes fill that room and stay; the other 52 would need a third
    // chunk, so the call fails with 2048 bytes kept.
    EXPECT_FALSE(b.append(text.data() + 2000, 100, at));
    EXPECT_EQ(contentOf(b), text.substr(0, 2048));
    EXPECT_EQ(b.getNumberOfChunks(), 2u);

    mem::Buffer raw(mu::getMainThreadBufferAllocator());
    Entry* rawAt = nullptr;
    raw.append(text.data(), text.size(), rawAt);
    mem::Buffer packed(&allocator);
    Entry* packedAt = nullptr;
    // No chunk is left for the compressed output, so compression reports 0 bytes.
    EXPECT_EQ(packed.zlibCompress(raw, packedAt, 6), 0u);
    EXPECT_FALSE(b.reserve(5000));
}

TEST(BufferTest, ContentLongerThanAStringGivesTheEmptyString)
{
    // 256 records over one shared 1 MiB string: one byte more than a string
    // can hold, without copying anything.
    td::String mebibyte(std::string(1 << 20, 'm').c_str());
    std::vector<td::String> strings(256, mebibyte);
    mem::Buffer b(strings.data(), strings.size(), mu::getMainThreadBufferAllocator());
    // 256 × 1048576 = 268435456 bytes, all read from one shared string.
    ASSERT_EQ(b.getTotalSize(), 0x10000000u);
    EXPECT_TRUE(b.toString().isEmpty());
}

TEST(BufferTest, ReleasedRecordsGiveBackExactlyTheChunksTheyOwn)
{
    Allocator allocator;
    const td::String strings[] = {"head"};
    mem::Buffer b(strings, 1, &allocator);
    Entry* at = nullptr;
    ASSERT_TRUE(b.append("tail", 4, at));
    const Entry* tail = b.getFirstEntry()->pNext;
    ASSERT_NE(tail, nullptr);
    // The chunk address is kept to see where the chunk goes once the buffer is cleaned.
    char* chunk = tail->value.data;

    // The record over the string goes; the pooled one keeps its own flag.
    b.relaseChunksUntilCurrent(tail);
    EXPECT_EQ(contentOf(b), "tail");
    // clean gives the tail's pooled chunk back; the record over the string is already gone.
    b.clean();
    // A freed chunk goes to the front of the pool: the next buffer gets it.
    mem::Buffer next(&allocator);
    at = nullptr;
    next.append("x", 1, at);
    EXPECT_EQ(next.getFirstChunk(), chunk);
    EXPECT_STREQ(strings[0].c_str(), "head");
}
