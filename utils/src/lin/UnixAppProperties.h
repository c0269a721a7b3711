#pragma once
// The property-list store of this platform: reads its file when it is made
// and writes it on save.
#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>

#include <cnt/Stack.h>
#include <mu/AppProperties.h>
#include <td/BufferString.h>
#include <xml/DOMParser.h>

namespace mu
{
class UnixAppProperties : public AppProperties
{
public:
    // Reads home folder / folderName / name / (name + ".plist") when it exists.
    UnixAppProperties(const td::String& folderName, const td::String& name);

    // Writes the whole file or nothing, whatever other processes do (see
    // publish). Before the first write over a file that could not be read,
    // the file is kept beside it as "<file>.bak"; without that copy nothing
    // is written.
    bool save() override;

private:
    using Document = xml::DOMParser<td::BufferString<char, 4096, 0>, 1023, false>;
    using Node = Document::Node;

    // One level of nesting: the length of the key prefix outside a nested
    // dictionary (the prefix inside it begins with that one) and that
    // dictionary, whose next sibling is where reading goes on.
    struct StackEntry
    {
        std::size_t prefixLength;
        const Node* pDict;
    };

    // A file as it stood: its identity, size and time of change.
    struct FileStamp
    {
        dev_t device;
        ino_t inode;
        off_t size;
        time_t seconds;
        long nanoseconds;
        bool operator==(const FileStamp&) const = default;
    };
    static std::optional<FileStamp> stampOf(const std::filesystem::path& file);

    // Reads of a file that changes under them, before it counts as unreadable.
    static constexpr int maxReads = 3;

    std::filesystem::path storeFolder() const;
    std::filesystem::path storeFile() const;
    bool publish(const std::filesystem::path& folder, const std::filesystem::path& file) const;

    // False when the file cannot be parsed or breaks the key/value layout;
    // the entries read before the fault stay. Value elements of unknown kinds
    // are passed over with their keys.
    bool loadFromPlist(const std::filesystem::path& file);
    void readValue(const td::String& key, const Node& value);
    bool keepUnreadableFile(const std::filesystem::path& file);

    // The file that the store could not read, while no save has replaced it.
    std::optional<FileStamp> _unreadable;
};
} // namespace mu
