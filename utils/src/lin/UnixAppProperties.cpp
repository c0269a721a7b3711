#include "UnixAppProperties.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include <mu/Environment.h>
#include <mu/NumberParser.h>

namespace mu
{
namespace fs = std::filesystem;

namespace
{
bool isNamed(const xml::DOMParser<td::BufferString<char, 4096, 0>, 1023, false>::Node& node, const char* name)
{
    return node.pName->pStr->compare(name, static_cast<int>(std::strlen(name)));
}

template <class NODE>
td::String textOf(const NODE& node)
{
    return node.pText ? td::String(*node.pText) : td::String();
}

// The full key of a name: the name alone under an empty prefix.
void appendName(std::string& prefix, const td::String& name)
{
    if (!prefix.empty())
        prefix += '/';
    prefix.append(name.c_str(), name.length());
}
} // namespace

IAppProperties* IAppProperties::getProperties(const td::String& folderName, const td::String& name)
{
    return new UnixAppProperties(folderName, name);
}

std::optional<UnixAppProperties::FileStamp> UnixAppProperties::stampOf(const fs::path& file)
{
    struct stat st
    {
    };
    if (::stat(file.c_str(), &st) != 0)
        return std::nullopt;
    return FileStamp {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

UnixAppProperties::UnixAppProperties(const td::String& folderName, const td::String& name)
    : AppProperties(folderName, name)
{
    std::error_code ec;
    if (!fs::is_directory(storeFolder(), ec))
        return;
    const fs::path file = storeFile();
    // A file that another program replaced while it was read is read again:
    // what failed was its old content or a write under way, not the store.
    // Saves from this library replace the file whole, so a second read finds
    // a whole document.
    for (int attempt = 0; attempt < maxReads; ++attempt)
    {
        const std::optional<FileStamp> before = stampOf(file);
        if (!before)
            return;
        forgetEntries();
        _loaded = loadFromPlist(file);
        if (_loaded)
            return;
        if (stampOf(file) == before)
        {
            _unreadable = before;
            return;
        }
    }
}

fs::path UnixAppProperties::storeFolder() const { return getHomePath() / _folderName.c_str() / _name.c_str(); }

fs::path UnixAppProperties::storeFile() const { return storeFolder() / (std::string(_name.c_str()) + ".plist"); }

bool UnixAppProperties::save()
{
    if (_loaded && !isModified())
        return true;
    std::error_code ec;
    const fs::path folder = storeFolder();
    fs::create_directories(folder, ec);
    const fs::path file = storeFile();
    if (!keepUnreadableFile(file) || !publish(folder, file))
        return false;
    clearModified();
    return true;
}

// The document goes to a file of this save's own in the store's folder,
// reaches the disk, and is renamed over the store. A reader, in this process
// or another, opens the old document or the new one, never a part of either;
// saves at the same time write apart, and the last rename wins. A save cut
// short (a full disk) keeps the last good store.
bool UnixAppProperties::publish(const fs::path& folder, const fs::path& file) const
{
    // Hidden, beside the store: ".<name>.plist.XXXXXX".
    std::string temporary = folder / ".";
    temporary += file.filename().string();
    temporary += ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // The store keeps the permissions it has; a new one is its owner's alone.
    struct stat st
    {
    };
    if (::stat(file.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    bool published = saveToPlist(td::String(temporary.c_str())) && ::fsync(fd) == 0;
    published = ::close(fd) == 0 && published;
    published = published && ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!published)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with its folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Before the first write over a file that could not be read, that file is
// kept beside it; a file replaced since (by another process's save) is not
// the one that could not be read, and needs no copy.
bool UnixAppProperties::keepUnreadableFile(const fs::path& file)
{
    if (!_unreadable)
        return true;
    if (stampOf(file) == _unreadable)
    {
        std::error_code ec;
        fs::path copy = file;
        copy += ".bak";
        if (!fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec))
            return false;
    }
    _unreadable.reset();
    return true;
}

bool UnixAppProperties::loadFromPlist(const fs::path& file)
{
    // A key or a string may be white space alone.
    Document document;
    document.setKeepWhiteSpaceText(true);
    if (!document.parseFile(file))
        return false;
    const Node* pRoot = document.getRootNode();
    if (!pRoot || !isNamed(*pRoot, "plist") || !pRoot->pFirstChild || !isNamed(*pRoot->pFirstChild, "dict"))
        return false;

    // Every round moves on by at least one node of the finite tree. One
    // prefix serves the whole walk: a nested dictionary appends its name and
    // its end cuts it back, so a deep file costs no copy of it per level.
    cnt::Stack<StackEntry, 16> nesting;
    std::string prefix;
    const Node* pNode = pRoot->pFirstChild->pFirstChild;
    for (;;)
    {
        while (!pNode)
        {
            if (nesting.isEmpty())
                return true;
            prefix.resize(nesting.top().prefixLength);
            pNode = nesting.top().pDict->pNextSibling;
            nesting.pop();
        }
        const Node* pValue = pNode->pNextSibling;
        if (!isNamed(*pNode, "key") || !pValue)
            return false;
        const std::size_t outer = prefix.size();
        appendName(prefix, textOf(*pNode));
        if (isNamed(*pValue, "dict"))
        {
            nesting.push(StackEntry {outer, pValue});
            pNode = pValue->pFirstChild;
            continue;
        }
        readValue(td::String(prefix.data(), prefix.size()), *pValue);
        prefix.resize(outer);
        pNode = pValue->pNextSibling;
    }
}

void UnixAppProperties::readValue(const td::String& key, const Node& value)
{
    const td::String text = textOf(value);
    if (isNamed(value, "string"))
        store(key, td::Variant(text));
    else if (isNamed(value, "integer"))
        store(key, td::Variant(static_cast<td::INT4>(std::strtol(text.c_str(), nullptr, 10))));
    else if (isNamed(value, "real"))
        store(key, td::Variant(static_cast<float>(mu::toDouble(text.c_str()))));
    else if (isNamed(value, "bool"))
        store(key, td::Variant(text.toBoolean()));
    else if (isNamed(value, "true"))
        store(key, td::Variant(true));
    else if (isNamed(value, "false"))
        store(key, td::Variant(false));
    else if (isNamed(value, "data"))
        store(key, td::Variant(text.trim()));
    else if (isNamed(value, "date"))
        store(key, td::Variant(td::Date::fromString(text.c_str())));
    else if (isNamed(value, "time"))
        store(key, td::Variant(td::Time::fromString(text.c_str())));
}
} // namespace mu
