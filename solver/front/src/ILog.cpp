/*
 * Builds log messages. It translates a key through an optional function, adds a keyed entry with
 * an optional name, and fills '@' placeholders with C-string arguments. translateAndFill chains
 * the translation with the filling and tells fillPlaceholders when the text stayed the key.
 */
#include <sc/ILog.h>
#include <cstring>
#include <string>

namespace sc
{
namespace
{
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
} // namespace

td::String translate(ILog::TranslationFn fn, const char* key)
{
    if (!key)
        return td::String();
    if (fn)
        return fn(key);
    return td::String(key);
}

void addKey(ILog& log, ILog::TranslationFn fn, const char* key, std::uint32_t line, std::uint32_t column,
            ILog::Type type, const char* name, bool nameInBrackets, const char* second)
{
    // Without a function the log translates the key itself. With one, ': name' or ' (name)' is
    // appended to the translated text here.
    if (!fn)
    {
        if (name)
            log.translateAndAdd(key, line, column, type, name, second, nullptr);
        else
            log.translateAndAdd(key, line, column, type);
        return;
    }
    ILog::LE entry {fn(key), line, column};
    if (name)
    {
        entry.text.appendString(nameInBrackets ? " (" : ":", nameInBrackets ? 2 : 1);
        entry.text.appendString(name, static_cast<int>(std::strlen(name)));
        if (nameInBrackets)
            entry.text.appendString(")", 1);
    }
    log.add(entry, type);
}

td::String translateAndFill(ILog::TranslationFn fn, const char* key, const char* first, std::va_list further)
{
    const td::String text = translate(fn, key);
    // The text equals the key when no function was given or it returned the key unchanged. Then an
    // '@' followed by a letter, as in '@SC.Key', is kept as written.
    const bool isKey = key && std::strcmp(text.c_str(), key) == 0;
    return fillPlaceholders(text.c_str(), first, further, isKey);
}

td::String fillPlaceholders(const char* text, const char* first, std::va_list further, bool keepWords)
{
    if (!text)
        return td::String();
    std::string out;
    // Arguments are fetched only when a "@" asks for one, so a caller that
    // passes exactly as many texts as placeholders is never read past.
    bool firstTaken = false;
    bool exhausted = false;
    for (const char* p = text; *p; ++p)
    {
        if (*p == '@' && !exhausted && !(keepWords && isLetter(p[1])))
        {
            const char* arg = firstTaken ? va_arg(further, const char*) : first;
            firstTaken = true;
            if (arg)
            {
                out.append(arg);
                continue;
            }
            // A null argument ends the filling, so that '@' and every later one stay in the text:
            // 'a @ b @' with 'x' and then null gives 'a x b @'.
            exhausted = true;
        }
        out.push_back(*p);
    }
    return td::String(out.c_str());
}
} // namespace sc
