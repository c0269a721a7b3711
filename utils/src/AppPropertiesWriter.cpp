// Writing the entries of a property-list store as a property-list file.
#include <mu/AppProperties.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <mu/IAppSettings.h>
#include <mu/IApplication.h>
#include <mu/ILogger.h>
#include <td/VariantVisitors.h>
#include <xml/Writer.h>

namespace mu
{
namespace
{
// Groups nested deeper are not opened: the rest of the key is the leaf's
// name, which reads back to the same key. Each open group indents every line
// within it, so the file stays linear in the keys however deep they go.
constexpr size_t maxGroupDepth = 64;

// The element a value is written as; null for the types the file has no
// element for, which are left out (a key without a value would take the
// next key for its value when read back).
const char* elementOf(const td::Variant& value)
{
    switch (value.getType())
    {
    case td::boolean: return value.boolVal() ? "true" : "false";
    case td::byte:
    case td::word:
    case td::int2:
    case td::uint4:
    case td::int4:
    case td::lint8:
    case td::luint8:
    case td::decimal0:
    case td::smallDecimal0: return "integer";
    case td::real4:
    case td::real8: return "real";
    case td::string8: return "string";
    case td::date: return "date";
    case td::time: return "time";
    default: return nullptr;
    }
}

void closeGroups(xml::Writer& writer, std::vector<std::string_view>& openGroups, size_t level)
{
    for (; openGroups.size() > level; openGroups.pop_back())
        writer.endElement();
}

bool writeTextElement(xml::Writer& writer, const char* name, const td::String& text)
{
    writer.startElement(name);
    const bool written = writer.elementText(text);
    writer.endElement();
    return written;
}

// A key as a message shows it: what XML cannot hold, and the controls that
// would break the message's line, as \xNN.
std::string printable(std::string_view key)
{
    std::string shown;
    while (!key.empty())
    {
        const auto end = key.begin() + static_cast<std::ptrdiff_t>(std::min(key.size(), xml::findUnwritable(key)));
        const auto stop = std::find_if(key.begin(), end, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
        const auto n = static_cast<std::size_t>(stop - key.begin());
        shown.append(key.substr(0, n));
        if (n == key.size())
            break;
        char code[8];
        std::snprintf(code, sizeof(code), "\\x%02X", static_cast<unsigned char>(key[n]));
        shown += code;
        key.remove_prefix(n + 1);
    }
    return shown;
}

// A value XML cannot hold fails the whole save, so the file keeps the last
// good settings; the application's logger is told which key and why.
void reportRefusal(const td::String& storeName, std::string_view key, const td::String& why)
{
    IAppSettings* pSettings = getAppSettings();
    if (ILogger* pLogger = pSettings ? pSettings->getLogger() : nullptr)
    {
        td::String message;
        message.format("The settings of %s cannot be saved: key '%s', %s", storeName.c_str(), printable(key).c_str(),
                       why.c_str());
        pLogger->showError("AppProperties::save", message);
    }
}
} // namespace

bool AppProperties::saveToPlist(const td::String& fileName) const
{
    xml::Writer writer(fileName, true, 2);
    if (!writer.isOk())
        return false;
    writer.putCStr("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    writer.putCStr("\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">");
    writer.startElement("plist");
    writer.attribute("version", "1.0");
    writer.startElement("dict");
    OpenGroups openGroups;
    for (const auto& [key, entry] : _entries)
    {
        const std::string_view keyText(key.c_str(), key.length());
        if (!entry.deleted && elementOf(entry.value) && !writeEntry(writer, keyText, entry.value, openGroups))
        {
            if (!writer.getError().isEmpty())
                reportRefusal(_name, keyText, writer.getError());
            return false;
        }
    }
    return writer.close();
}

// Keys come in order, so the keys of one group follow one another: a group
// is opened at its first key and closed when a key outside it comes. A key
// whose first "/" is its first character is a leaf of the top dictionary.
bool AppProperties::writeEntry(xml::Writer& writer, std::string_view key, const td::Variant& value,
                               OpenGroups& openGroups) const
{
    size_t level = 0;
    size_t start = 0;
    if (key.find('/') != 0)
    {
        for (size_t slash = key.find('/'); slash != std::string_view::npos && level < maxGroupDepth;
             slash = key.find('/', start))
        {
            const std::string_view group = key.substr(0, slash);
            if (level >= openGroups.size() || openGroups[level] != group)
            {
                closeGroups(writer, openGroups, level);
                const std::string_view name = key.substr(start, slash - start);
                if (!writeTextElement(writer, "key", td::String(name.data(), name.size())))
                    return false;
                writer.startElement("dict");
                openGroups.push_back(group);
            }
            ++level;
            start = slash + 1;
        }
    }
    closeGroups(writer, openGroups, level);
    const std::string_view leaf = key.substr(start);
    return writeKey(writer, td::String(leaf.data(), leaf.size()), value);
}

bool AppProperties::writeKey(xml::Writer& writer, const td::String& name, const td::Variant& value) const
{
    const char* element = elementOf(value);
    if (!element)
        return true;
    if (!writeTextElement(writer, "key", name))
        return false;
    if (value.getType() != td::boolean)
        return writeTextElement(writer, element, value.applyConstVisitor<td::ToStringVisitor, td::String>());
    writer.startElement(element);
    writer.endElement();
    return writer.isOk();
}

bool AppProperties::exportTo(const td::String& folder) const
{
    std::filesystem::path target(folder.c_str());
    if (!_folderName.isEmpty())
        target /= _folderName.c_str();
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    td::String fileName((target / (std::string(_name.c_str()) + ".plist")).c_str());
    return saveToPlist(fileName);
}
} // namespace mu
