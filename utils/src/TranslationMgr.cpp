/*
 * Loads per-language translation tables from XML files and looks up translated strings in them by
 * a hashed identifier. load hashes the language and the name into a key, reads "<settings
 * path>/<language>/<name>.xml" once for that key, and stores a table keyed by the fnv1a hash of
 * each item's id. Later loads with the same key reuse the stored table. The lookups (trc, trsDP)
 * take that key and a source text, hash the text the same way, and return the text itself when the
 * table or the item is absent. _NTR tables hold only a translation, while _DPTR entries also carry
 * a label and a tool tip.
 */
#include <mu/TranslationMgr.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <mu/Hash.h>
#include <mu/IApplication.h>
#include <mu/ILogger.h>
#include <td/BufferString.h>
#include <xml/DOMParser.h>

namespace mu
{
namespace
{
using Document = xml::DOMParser<td::BufferString<char, 4096, 0>, 1023, false>;
using ItemIterator = Document::node_iterator;

// A null text counts as empty, so it hashes the same as the empty string.
size_t lengthOf(const char* text) { return text ? std::strlen(text) : 0; }

// Items without "id" or "tr" are passed over; a later item replaces an
// earlier one of the same identifier hash.
void readItem(_NTR& table, const ItemIterator& item)
{
    const td::StringExt* pId = item.getAttribValueStrPtr("id");
    const td::StringExt* pTr = item.getAttribValueStrPtr("tr");
    if (pId && pTr)
        table.items[fnv1a(pId->c_str(), pId->length())] = td::String(*pTr);
}

void readItem(_DPTR& table, const ItemIterator& item)
{
    const td::StringExt* pId = item.getAttribValueStrPtr("id");
    const td::StringExt* pTr = item.getAttribValueStrPtr("tr");
    if (!pId || !pTr)
        return;
    // A later item replaces the whole entry: what it leaves out is empty.
    _DPTR::Entry entry;
    entry.translation = td::String(*pTr);
    if (const td::StringExt* pLabel = item.getAttribValueStrPtr("lbl"))
        entry.label = td::String(*pLabel);
    if (const td::StringExt* pToolTip = item.getAttribValueStrPtr("toolTip"))
        entry.toolTip = td::String(*pToolTip);
    table.items[fnv1a(pId->c_str(), pId->length())] = entry;
}
} // namespace

template <class TABLE>
unsigned TranslationMgrBase<TABLE>::loadTranslation(const char* name,
                                                    const char* language) requires std::same_as<TABLE, _NTR>
{
    return load(name, language, "TranslationMgr::loadTranslation");
}

template <class TABLE>
unsigned TranslationMgrBase<TABLE>::loadDPTranslation(const char* name,
                                                      const char* language) requires std::same_as<TABLE, _DPTR>
{
    return load(name, language, "TranslationMgr::loadDPTranslation");
}

template <class TABLE>
unsigned TranslationMgrBase<TABLE>::load(const char* name, const char* language, const char* title)
{
    IAppSettings* pSettings = getAppSettings();
    const td::String lang = language || !pSettings ? td::String(language) : pSettings->getTranslationExtension();
    // The language's hash seeds the name's hash, so one name gives a different key in each
    // language.
    const unsigned key = fnv1a(name, lengthOf(name), fnv1a(lang.c_str(), lang.length()));
    // The key is returned even when nothing is loaded: the table was already loaded, there are no
    // settings, or no path is configured. A later lookup with a key that has no table returns the
    // source text unchanged.
    if (_tables.contains(key) || !pSettings || pSettings->getFSPath(_kind).empty())
        return key;

    const std::filesystem::path file =
        pSettings->getFSPath(_kind) / lang.c_str() / (std::string(name ? name : "") + ".xml");
    std::error_code ec;
    // A missing file is passed over silently, unlike a file that fails to parse.
    if (!std::filesystem::is_regular_file(file, ec))
        return key;
    Document document;
    ILogger* pLogger = pSettings->getLogger();
    if (!document.parseFile(file, pLogger))
    {
        if (pLogger)
        {
            td::String message;
            message.format("Cannot parse translation file: %s", file.c_str());
            pLogger->show(2, td::String(title), message);
        }
        return key;
    }
    auto table = std::make_unique<TABLE>();
    // Bounded by the items of the document.
    for (ItemIterator item = document.getRoot().getChildNode("item"); !item.isEnd(); ++item)
        readItem(*table, item);
    // The key is known to be absent here, so emplace always inserts the new table.
    _tables.emplace(key, std::move(table));
    return key;
}

template <class TABLE>
auto TranslationMgrBase<TABLE>::find(unsigned key, const char* text, size_t length) const -> const Item*
{
    const auto table = _tables.find(key);
    if (table == _tables.end())
        return nullptr;
    MU_ASSERT(text);
    // The text must match the id byte for byte, including its length, to hash the same. Ids whose
    // hashes collide share one entry, and the last one read wins.
    const auto item = table->second->items.find(fnv1a(text, length));
    return item == table->second->items.end() ? nullptr : &item->second;
}

template <class TABLE>
const char* TranslationMgrBase<TABLE>::trc(unsigned key, const char* text,
                                           unsigned long& length) const requires std::same_as<TABLE, _NTR>
{
    // length is left untouched when no translation is found; the caller then uses the returned
    // source text.
    const td::String* pTranslation = find(key, text, lengthOf(text));
    if (!pTranslation)
        return text;
    length = pTranslation->length();
    return pTranslation->c_str();
}

template <class TABLE>
const td::String& TranslationMgrBase<TABLE>::trsDP(unsigned key, const td::String& id, td::String& label,
                                                   td::String& toolTip) const requires std::same_as<TABLE, _DPTR>
{
    // Without an entry, label and toolTip are cleared rather than left at their previous values.
    const _DPTR::Entry* pEntry = find(key, id.c_str(), id.length());
    label = pEntry ? pEntry->label : td::String();
    toolTip = pEntry ? pEntry->toolTip : td::String();
    // The reference points into the table or to id, so it is valid only while both of them live.
    return pEntry ? pEntry->translation : id;
}

template <class TABLE>
const char* TranslationMgrBase<TABLE>::trsDP(unsigned key, const char* text, unsigned long& length, td::String& label,
                                             td::String& toolTip) const requires std::same_as<TABLE, _DPTR>
{
    const _DPTR::Entry* pEntry = find(key, text, lengthOf(text));
    label = pEntry ? pEntry->label : td::String();
    toolTip = pEntry ? pEntry->toolTip : td::String();
    if (!pEntry)
        return text;
    length = pEntry->translation.length();
    return pEntry->translation.c_str();
}

template class TranslationMgrBase<_NTR>;
template class TranslationMgrBase<_DPTR>;
} // namespace mu
