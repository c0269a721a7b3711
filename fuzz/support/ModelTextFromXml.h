#pragma once
// The model text of a real Newton-Raphson model written as XML, for the
// oracle that asks the model-text road about an XML document: its
// declarations, equations (with their conditions), PreProc, PostProc and
// Limits, each expression on one line with its line breaks and tabs as
// blanks. The symbols are renamed (v0, v1, ... and p0, p1, ...) so that no
// name the XML road accepts meets a word of the model-text language. A
// document with anything else (child models, a name that is a function or
// a constant of expressions, statistics or random generators) has no model
// text: the result is empty.
#include <sc/SCLib.h>
#include <td/BufferString.h>
#include <xml/DOMParser.h>

#include <map>
#include <string>
#include <string_view>

namespace fuzz
{
class ModelTextFromXml
{
public:
    using Document = xml::DOMParser<td::BufferString<char, 0, 0>, 255u, true>;
    using Node = Document::node_iterator;

    // Empty when the document has no model-text form.
    std::string convert(const std::string& xml)
    {
        Document document;
        if (!document.parseMemory(xml.c_str(), nullptr, true))
            return {};
        const Node root = document.getRoot();
        if (!is(root.getAttribValueStrPtr("type"), "NR") || !root.getChildNode("Init").isEnd() ||
            !root.getChildNode("Stats").isEnd() || !root.getChildNode("RndGens").isEnd() ||
            !nameSymbols(root.getChildNode("Vars").getChildNode("Var"), 'v') ||
            !nameSymbols(root.getChildNode("Params").getChildNode("Param"), 'p'))
            return {};
        _text = "Header:\nend\nModel [type = NL]\nVars\n";
        declare(root.getChildNode("Vars").getChildNode("Var"), 'v');
        _text += "Params\n";
        declare(root.getChildNode("Params").getChildNode("Param"), 'p');
        _text += "NLEs\n";
        for (Node eq = root.getChildNode("NLEqs").getChildNode("Eq"); !eq.isEnd(); ++eq)
            if (!equation(eq, 1))
                return {};
        for (const char* group : {"PreProc", "PostProc"})
        {
            _text += std::string(group) + "\n";
            assignments(root.getChildNode(group).getChildNode("Eq"), 1);
        }
        _text += "Limits\n";
        for (Node g = root.getChildNode("Limits").getChildNode("Group"); !g.isEnd(); ++g)
        {
            const td::StringExt* pEnabled = g.getAttribValueStrPtr("enabled");
            const bool on = !pEnabled || is(pEnabled, "true") || is(pEnabled, "True");
            _text += std::string("  group") + (on ? "" : " [enabled = false]") + "\n";
            assignments(g.getChildNode("Eq"), 2);
            _text += "  end\n";
        }
        _text += "end\n";
        return _text;
    }

private:
    static bool is(const td::StringExt* p, std::string_view text)
    {
        return p && std::string_view(p->c_str(), p->length()) == text;
    }

    static bool isLanguageWord(const std::string& name)
    {
        for (const char* w : {"e", "pi", "true", "false", "and", "or", "xor", "not", "int"})
            if (name == w)
                return true;
        for (const char* f : sc::RealFunctionNames)
            if (name == f)
                return true;
        return false;
    }

    bool nameSymbols(Node it, char prefix)
    {
        for (unsigned k = 0; !it.isEnd(); ++it, ++k)
        {
            const td::StringExt* p = it.getAttribValueStrPtr("name");
            const std::string name = p ? std::string(p->c_str(), p->length()) : std::string();
            if (isLanguageWord(name))
                return false;
            _names.emplace(name, prefix + std::to_string(k));
        }
        return true;
    }

    static bool isWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // text with its symbols renamed and its line breaks and tabs as blanks.
    std::string expression(const td::StringExt* p) const
    {
        const std::string_view text(p->c_str(), p->length());
        std::string out;
        for (std::size_t i = 0; i < text.size();)
        {
            const char c = text[i];
            std::size_t end = i + 1;
            if (isDigit(c))
            {
                // a number keeps its exponent: 2e5 names nothing
                end = i;
                while (end < text.size() && (isDigit(text[end]) || text[end] == '.'))
                    ++end;
                if (end < text.size() && (text[end] == 'e' || text[end] == 'E'))
                {
                    ++end;
                    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
                        ++end;
                    while (end < text.size() && isDigit(text[end]))
                        ++end;
                }
            }
            else if (isWordStart(c))
            {
                end = i;
                while (end < text.size() && (isWordStart(text[end]) || isDigit(text[end])))
                    ++end;
                const auto name = _names.find(std::string(text.substr(i, end - i)));
                if (name != _names.end())
                {
                    out += name->second;
                    i = end;
                    continue;
                }
            }
            for (std::size_t k = i; k < end; ++k)
                out += text[k] == '\n' || text[k] == '\r' || text[k] == '\t' ? ' ' : text[k];
            i = end;
        }
        return out;
    }

    void line(unsigned depth, const std::string& text) { _text += std::string(2 * depth, ' ') + text + "\n"; }

    void declare(Node it, char prefix)
    {
        for (unsigned k = 0; !it.isEnd(); ++it, ++k)
        {
            const td::StringExt* pValue = it.getAttribValueStrPtr("val");
            line(1, prefix + std::to_string(k) + (pValue ? " = " + expression(pValue) : ""));
        }
    }

    // An equation: its fx, or an if with one equation in each branch.
    bool equation(const Node& eq, unsigned depth)
    {
        if (const td::StringExt* pFx = eq.getAttribValueStrPtr("fx"))
        {
            line(depth, expression(pFx));
            return true;
        }
        const td::StringExt* pCond = eq.getAttribValueStrPtr("cond");
        if (!pCond || depth > 32)
            return false;
        line(depth, "if " + expression(pCond));
        if (!branchEquation(eq.getChildNode("Then"), depth + 1))
            return false;
        line(depth, "else");
        if (!branchEquation(eq.getChildNode("Else"), depth + 1))
            return false;
        line(depth, "end");
        return true;
    }

    bool branchEquation(const Node& branch, unsigned depth)
    {
        if (branch.isEnd())
            return false;
        if (const td::StringExt* pFx = branch.getAttribValueStrPtr("fx"))
        {
            line(depth, expression(pFx));
            return true;
        }
        const Node eq = branch.getChildNode("Eq");
        return !eq.isEnd() && equation(eq, depth);
    }

    // Assignments, and ifs whose branches run theirs; a branch's signal
    // goes with its if or else.
    void assignments(Node eq, unsigned depth)
    {
        for (; !eq.isEnd() && depth <= 32; ++eq)
        {
            if (const td::StringExt* pFx = eq.getAttribValueStrPtr("fx"))
            {
                line(depth, expression(pFx));
                continue;
            }
            const td::StringExt* pCond = eq.getAttribValueStrPtr("cond");
            if (!pCond)
                continue;
            const Node thenBranch = eq.getChildNode("Then");
            line(depth, "if " + expression(pCond) + signal(thenBranch));
            branch(thenBranch, depth + 1);
            const Node elseBranch = eq.getChildNode("Else");
            if (!elseBranch.isEnd())
            {
                line(depth, "else" + signal(elseBranch));
                branch(elseBranch, depth + 1);
            }
            line(depth, "end");
        }
    }

    void branch(const Node& branch, unsigned depth)
    {
        if (branch.isEnd())
            return;
        if (const td::StringExt* pFx = branch.getAttribValueStrPtr("fx"))
            line(depth, expression(pFx));
        else
            assignments(branch.getChildNode("Eq"), depth);
    }

    static std::string signal(const Node& branch)
    {
        const td::StringExt* p = branch.isEnd() ? nullptr : branch.getAttribValueStrPtr("signal");
        return p ? " [signal = " + std::string(p->c_str(), p->length()) + "]" : "";
    }

    std::map<std::string, std::string> _names;
    std::string _text;
};
} // namespace fuzz
