#pragma once
// The XML form of a model text, written from the text's lines alone (no part
// of the engine reads it), for the benchmarks and the tests that set the two
// roads side by side. It knows the groups that XML models hold: the
// declarations with their values and out flags, the statistics, the
// equations of every kind with if ... else ... end blocks and weights,
// PreProc and PostProc with if blocks, and Limits with their groups and
// signals. A text with anything else (random generators, whose draws differ
// from load to load, a sub-model, the other assignment groups, switch, a
// plot, repetitions) gets no XML, and the reason instead.
#include <XmlEscape.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace test
{
// What a model text gives: its XML, or why there is none, and the settings
// of its header and Model line that a solver of the XML form takes from its
// caller (the iteration limit, the time step for the model text's solver).
struct XmlFromText
{
    std::string xml; // empty when the text cannot be written as XML
    std::string reason;
    std::string type; // NR, WLS, ODE or DAE
    bool complex = false;
    int maxIter = 0;    // 0 when neither the header nor the Model line sets it
    double dTime = 0;   // 0 when the header does not set it
    std::string method; // of a DAE model, as the Model line names it
};

namespace xmltext
{
inline std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The text before a line comment that stands outside a string.
inline std::string withoutComment(const std::string& line)
{
    bool inString = false;
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
    {
        if (line[i] == '"')
            inString = !inString;
        else if (!inString && line[i] == '/' && line[i + 1] == '/')
            return line.substr(0, i);
    }
    return line;
}

// The statements of a line: its pieces between semicolons.
inline std::vector<std::string> statements(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream pieces(line);
    for (std::string piece; std::getline(pieces, piece, ';');)
        if (!trimmed(piece).empty())
            out.push_back(trimmed(piece));
    return out;
}

// "text [a = 1, b = x]": the text and the attributes by name (a quoted
// value without its quotes).
struct Attributed
{
    std::string text;
    std::map<std::string, std::string> attributes;
};

inline Attributed splitAttributes(const std::string& statement)
{
    Attributed out {statement, {}};
    const auto open = statement.find('[');
    const auto close = statement.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return out;
    out.text = trimmed(statement.substr(0, open) + statement.substr(close + 1));
    std::string list = statement.substr(open + 1, close - open - 1);
    for (char& c : list)
        if (c == ',')
            c = ' ';
    // name = value pairs, separated by blanks or commas
    std::stringstream words(list);
    std::vector<std::string> tokens;
    for (std::string w; words >> w;)
    {
        // split "a=1" into its three parts
        for (std::size_t eq; (eq = w.find('=')) != std::string::npos;)
        {
            if (eq > 0)
                tokens.push_back(w.substr(0, eq));
            tokens.push_back("=");
            w = w.substr(eq + 1);
        }
        if (!w.empty())
            tokens.push_back(w);
    }
    for (std::size_t i = 0; i + 2 < tokens.size(); i += 3)
    {
        std::string value = tokens[i + 2];
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        out.attributes[tokens[i]] = value;
    }
    return out;
}

inline std::string firstWord(const std::string& text)
{
    std::size_t end = 0;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
        ++end;
    return text.substr(0, end);
}

// A group line: its group, "" for any other line.
inline std::string groupOf(const std::string& line)
{
    static const char* const groups[] = {"Vars",   "Params",    "Distribs",  "Stats",   "NLEs",     "WLSEs",
                                         "ECs",    "ODEs",      "TFs",       "PreProc", "PostProc", "Limits",
                                         "ReInit", "IterPostP", "BasePostP", "Repeats", "SubModel", "PDEs"};
    const std::string word = firstWord(line);
    std::string rest = trimmed(line.substr(word.size()));
    if (!rest.empty() && rest.front() == ':')
        rest = trimmed(rest.substr(1));
    if (!rest.empty() && rest.front() != '[')
        return {};
    for (const char* g : groups)
        if (word == g)
            return word;
    return {};
}

// The model text as statements: its header's settings, its Model line and
// the statements of each group in order.
class Reader
{
public:
    explicit Reader(const std::string& text) { readLines(text); }

    XmlFromText convert()
    {
        XmlFromText out;
        if (!readHeader(out) || !readModelLine(out) || !readGroups())
        {
            out.reason = _reason;
            return out;
        }
        std::string body;
        if (!writeDeclarations(out, body) || !writeEquations(body) || !writeGroups(body))
        {
            out.reason = _reason;
            return out;
        }
        std::ostringstream xml;
        xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Model type=\"" << out.type << "\" domain=\""
            << (out.complex ? "cmplx" : "real") << "\"";
        if (!_eps.empty())
            xml << " eps=\"" << xmlEscaped(_eps) << "\"";
        if (!_name.empty())
            xml << " desc=\"" << xmlEscaped(_name) << "\"";
        if (!out.method.empty() && out.type == "DAE")
            xml << " method=\"" << xmlEscaped(out.method) << "\"";
        xml << ">\n" << body << "</Model>\n";
        out.xml = xml.str();
        return out;
    }

private:
    // One statement with the group it stands in.
    struct Statement
    {
        std::string group;
        std::string text;
    };

    bool fail(const std::string& reason)
    {
        _reason = reason;
        return false;
    }

    void readLines(const std::string& text)
    {
        std::stringstream in(text);
        for (std::string line; std::getline(in, line);)
        {
            const std::string t = trimmed(withoutComment(line));
            if (!t.empty())
                _lines.push_back(t);
        }
    }

    bool readHeader(XmlFromText& out)
    {
        if (_lines.empty() || firstWord(_lines[0]) != "Header")
            return fail("no header");
        for (_at = 1; _at < _lines.size() && _lines[_at] != "end"; ++_at)
        {
            std::stringstream words(_lines[_at]);
            std::vector<std::string> tokens;
            for (std::string w; words >> w;)
                tokens.push_back(w);
            for (std::size_t i = 0; i + 2 < tokens.size(); i += 3)
                if (!readSetting(tokens[i], tokens[i + 2], out))
                    return false;
        }
        ++_at;
        return true;
    }

    // A setting that changes no number is passed over; the header's own
    // checks (a known name, a number whole, threads from 1 to 1024) are
    // model text's alone, and a text that might fail them has no XML form.
    bool readSetting(const std::string& name, const std::string& value, XmlFromText& out)
    {
        static const char* const passedOver[] = {"report", "outToTxt", "txtFile", "newTab", "drawPlots"};
        for (const char* p : passedOver)
            if (name == p)
                return true;
        if (name == "maxReps")
            return fail("repetitions");
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        if (*end != '\0')
            return fail("the header's " + name + " value");
        if (name == "maxIter")
            return readIterationLimit(number, out);
        else if (name == "dTime" && !std::isfinite(number))
            return fail("the header's dTime value");
        else if (name == "dTime")
            out.dTime = number;
        else if (name == "threads" && (number < 1 || number > 1024))
            return fail("the header's threads value");
        else if (name != "threads" && name != "startTime" && name != "endTime")
            return fail("the header setting " + name);
        return true;
    }

    // The limit goes to the solver's factory, which holds 16 bits: one that
    // model text refuses has no XML form to refuse it in.
    bool readIterationLimit(double limit, XmlFromText& out)
    {
        if (limit < 0 || limit > 65535)
            return fail("an iteration limit no solver holds");
        out.maxIter = int(limit);
        return true;
    }

    bool readModelLine(XmlFromText& out)
    {
        if (_at >= _lines.size() || firstWord(_lines[_at]) != "Model")
            return fail("no Model line");
        const Attributed model = splitAttributes(_lines[_at++]);
        for (const auto& [name, value] : model.attributes)
        {
            if (name == "type")
                out.type = value == "NL" ? "NR" : value;
            else if (name == "domain")
                out.complex = value == "cmplx";
            else if (name == "eps")
                _eps = value;
            else if (name == "name")
                _name = value;
            else if (name == "method")
                out.method = value;
            else if (name == "maxIter")
            {
                char* end = nullptr;
                const double limit = std::strtod(value.c_str(), &end);
                if (*end != '\0')
                    return fail("the Model line's maxIter value");
                if (!out.maxIter && !readIterationLimit(limit, out))
                    return false;
            }
            // The solver takes no pivoting from its model, and simplifies by default.
            else if (name != "pivot" && !(name == "simplify" && value == "true"))
                return fail("the Model line's " + name);
        }
        return !out.type.empty() || fail("no model type");
    }

    // Every line after the Model line up to the model's end, by group.
    bool readGroups()
    {
        std::string group;
        int depth = 0; // blocks open in the group
        for (; _at < _lines.size(); ++_at)
        {
            const std::string& line = _lines[_at];
            const std::string heading = depth == 0 ? groupOf(line) : "";
            if (!heading.empty())
            {
                static const char* const unsupported[] = {"SubModel",  "ReInit",  "IterPostP",
                                                          "BasePostP", "Repeats", "PDEs"};
                for (const char* u : unsupported)
                    if (heading == u)
                        return fail("the group " + heading);
                if (_groupAttributes.count(heading))
                    return fail("the group " + heading + " twice");
                // XML sections have no order; a model text declares nothing after its equations
                if (isDeclarationGroup(heading) && !group.empty() && !isDeclarationGroup(group))
                    return fail("a declaration group after the equations");
                group = heading;
                _groupAttributes[group] = splitAttributes(line).attributes;
                continue;
            }
            const std::string word = firstWord(line);
            if (word == "end" && depth == 0)
                return true; // the model's end
            if (group.empty())
                return fail("a line outside the groups");
            if (word == "switch" || word == "case" || word == "default" || line.find("@main") != std::string::npos)
                return fail("a " + word + " line");
            if (word == "if" || word == "group")
                ++depth;
            else if (word == "end")
                --depth;
            for (const std::string& s : statements(line))
                _statements.push_back({group, s});
        }
        return fail("no end of the model");
    }

    static bool isDeclarationGroup(const std::string& group)
    {
        return group == "Vars" || group == "Params" || group == "Distribs" || group == "Stats";
    }

    std::vector<std::string> groupStatements(const std::string& group) const
    {
        std::vector<std::string> out;
        for (const Statement& s : _statements)
            if (s.group == group)
                out.push_back(s.text);
        return out;
    }

    bool attributeIsOn(const std::string& group, const std::string& name) const
    {
        const auto g = _groupAttributes.find(group);
        if (g == _groupAttributes.end())
            return false;
        const auto a = g->second.find(name);
        return a != g->second.end() && a->second == "true";
    }

    bool writeDeclarations(XmlFromText& out, std::string& body)
    {
        const bool dynamic = out.type == "ODE" || out.type == "DAE";
        // Model text gives a complex static model conjugate variables unless
        // its Vars line switches them off.
        const auto vars = _groupAttributes.find("Vars");
        const bool conj =
            out.complex && !dynamic &&
            !(vars != _groupAttributes.end() && vars->second.count("conj") && vars->second.at("conj") == "false");
        body += std::string("<Vars") + (attributeIsOn("Vars", "out") ? " out=\"true\"" : "") +
                (conj ? " conj=\"true\"" : "") + ">\n";
        if (!writeSymbols(groupStatements("Vars"), "Var", body))
            return false;
        body += "</Vars>\n<Params";
        if (dynamic && out.dTime > 0)
        {
            std::ostringstream step;
            step.precision(17);
            step << out.dTime;
            body += " dT=\"" + step.str() + "\"";
        }
        body += ">\n";
        if (!writeSymbols(groupStatements("Params"), "Param", body))
            return false;
        body += "</Params>\n";
        // The two roads seed their generators apart.
        if (!groupStatements("Distribs").empty())
            return fail("random generators, whose draws differ from load to load");
        return writeStatistics(body);
    }

    bool writeSymbols(const std::vector<std::string>& lines, const char* element, std::string& body)
    {
        for (const std::string& line : lines)
        {
            const Attributed a = splitAttributes(line);
            const auto eq = a.text.find('=');
            const std::string name = trimmed(a.text.substr(0, eq));
            body += std::string("  <") + element + " name=\"" + xmlEscaped(name) + "\"";
            if (eq != std::string::npos)
                body += " val=\"" + xmlEscaped(trimmed(a.text.substr(eq + 1))) + "\"";
            for (const auto& [key, value] : a.attributes)
            {
                if (key != "out")
                    return fail("the declaration attribute " + key);
                body += " out=\"" + value + "\"";
            }
            body += "/>\n";
        }
        return true;
    }

    bool writeStatistics(std::string& body)
    {
        const std::vector<std::string> stats = groupStatements("Stats");
        if (stats.empty())
            return true;
        std::string names;
        for (const std::string& s : stats)
            names += (names.empty() ? "" : ",") + s;
        body += "<Stats names=\"" + xmlEscaped(names) + "\"/>\n";
        return true;
    }

    // The equations of a group from statement at on: an equation, or an if
    // with one equation in each branch.
    bool writeEquation(const std::vector<std::string>& lines, std::size_t& at, bool weights, std::string& body)
    {
        if (at >= lines.size())
            return fail("an if without its branches");
        const Attributed a = splitAttributes(lines[at++]);
        if (firstWord(a.text) != "if")
        {
            body += "<Eq fx=\"" + xmlEscaped(a.text) + "\"";
            if (weights && a.attributes.count("w"))
                body += " w=\"" + xmlEscaped(weightOf(a.attributes.at("w"))) + "\"";
            body += "/>\n";
            return true;
        }
        body += "<Eq cond=\"" + xmlEscaped(trimmed(a.text.substr(2))) + "\"><Then>";
        if (!writeEquation(lines, at, false, body))
            return false;
        if (at >= lines.size() || lines[at] != "else")
            return fail("an if equation without else");
        body += "</Then><Else>";
        if (!writeEquation(lines, ++at, false, body))
            return false;
        if (at >= lines.size() || lines[at] != "end")
            return fail("an if equation without end");
        ++at;
        body += "</Else></Eq>\n";
        return true;
    }

    // A weight of true or false is 1 or 0; XML reads a word as a symbol's name.
    static std::string weightOf(const std::string& w) { return w == "true" ? "1" : w == "false" ? "0" : w; }

    bool writeEquationGroup(const std::string& group, const char* element, std::string& body)
    {
        const std::vector<std::string> lines = groupStatements(group);
        if (lines.empty())
            return true;
        body += std::string("<") + element + ">\n";
        for (std::size_t at = 0; at < lines.size();)
            if (!writeEquation(lines, at, group == "WLSEs", body))
                return false;
        body += std::string("</") + element + ">\n";
        return true;
    }

    bool writeEquations(std::string& body)
    {
        return writeEquationGroup("NLEs", "NLEqs", body) && writeEquationGroup("WLSEs", "MeasEqs", body) &&
               writeEquationGroup("ECs", "ECs", body) && writeEquationGroup("ODEs", "ODEqs", body) &&
               writeEquationGroup("TFs", "TFs", body);
    }

    // Assignments from statement at on up to an else or end of the block
    // they stand in; an if with its branches, a signal on each.
    bool writeAssignments(const std::vector<std::string>& lines, std::size_t& at, std::string& body)
    {
        while (at < lines.size() && lines[at] != "end" && firstWord(lines[at]) != "else")
        {
            const Attributed a = splitAttributes(lines[at++]);
            if (firstWord(a.text) != "if")
            {
                body += "<Eq fx=\"" + xmlEscaped(a.text) + "\"/>\n";
                continue;
            }
            body += "<Eq cond=\"" + xmlEscaped(trimmed(a.text.substr(2))) + "\"><Then" + signal(a) + ">\n";
            if (!writeAssignments(lines, at, body))
                return false;
            body += "</Then>";
            if (at < lines.size() && firstWord(lines[at]) == "else")
            {
                const Attributed e = splitAttributes(lines[at++]);
                if (e.text != "else")
                    return fail("an else if");
                body += "<Else" + signal(e) + ">\n";
                if (!writeAssignments(lines, at, body))
                    return false;
                body += "</Else>";
            }
            if (at >= lines.size() || lines[at] != "end")
                return fail("an if without end");
            ++at;
            body += "</Eq>\n";
        }
        return true;
    }

    static std::string signal(const Attributed& a)
    {
        const auto s = a.attributes.find("signal");
        return s == a.attributes.end() ? "" : " signal=\"" + xmlEscaped(s->second) + "\"";
    }

    bool writeAssignmentGroup(const std::string& group, std::string& body)
    {
        const std::vector<std::string> lines = groupStatements(group);
        if (lines.empty())
            return true;
        body += "<" + group + ">\n";
        std::size_t at = 0;
        if (!writeAssignments(lines, at, body))
            return false;
        if (at < lines.size())
            return fail("an end or else outside a block in " + group);
        body += "</" + group + ">\n";
        return true;
    }

    bool writeLimits(std::string& body)
    {
        const std::vector<std::string> lines = groupStatements("Limits");
        if (lines.empty())
            return true;
        body += "<Limits>\n";
        for (std::size_t at = 0; at < lines.size();)
        {
            const Attributed g = splitAttributes(lines[at++]);
            if (g.text != "group")
                return fail("a limit outside a group");
            const auto enabled = g.attributes.find("enabled");
            body += "<Group" +
                    (enabled == g.attributes.end() ? std::string() : " enabled=\"" + enabled->second + "\"") + ">\n";
            if (!writeAssignments(lines, at, body))
                return false;
            if (at >= lines.size() || lines[at] != "end")
                return fail("a group without end");
            ++at;
            body += "</Group>\n";
        }
        body += "</Limits>\n";
        return true;
    }

    bool writeGroups(std::string& body)
    {
        for (const Statement& s : _statements)
            if ((s.group == "PreProc" || s.group == "PostProc") && firstWord(s.text) == "group")
                return fail("a group block in " + s.group);
        return writeAssignmentGroup("PreProc", body) && writeAssignmentGroup("PostProc", body) && writeLimits(body);
    }

    std::vector<std::string> _lines;
    std::size_t _at = 0;
    std::vector<Statement> _statements;
    std::map<std::string, std::map<std::string, std::string>> _groupAttributes;
    std::string _eps;
    std::string _name;
    std::string _reason;
};
} // namespace xmltext

inline XmlFromText xmlFromModelText(const std::string& text) { return xmltext::Reader(text).convert(); }

// An XML document with every blank inside an expression (an fx, a cond, a
// val) turned into a line break, a carriage return and line feed, or a tab,
// in turn: the same model for a reader that takes them as blanks. A comment
// runs to the end of its line, so the blanks from a "//" on stay as they
// are: a line break would end the comment there.
inline std::string spreadOverLines(const std::string& xml)
{
    static const char* const breaks[] = {"\n", "\r\n", "\t", "\n\t"};
    std::string out;
    unsigned k = 0;
    bool inExpression = false;
    bool inComment = false;
    for (std::size_t i = 0; i < xml.size(); ++i)
    {
        const char c = xml[i];
        if (c == '"')
        {
            // the attribute's name stands between the blank before it and "="
            const auto nameStart = xml.find_last_of(" \t\r\n", i);
            const std::string name =
                nameStart == std::string::npos || i < nameStart + 2 ? "" : xml.substr(nameStart + 1, i - nameStart - 2);
            inExpression = !inExpression && (name == "fx" || name == "cond" || name == "val");
            inComment = false;
        }
        inComment = inComment || (inExpression && c == '/' && i + 1 < xml.size() && xml[i + 1] == '/');
        out += inExpression && !inComment && c == ' ' ? breaks[k++ % std::size(breaks)] : std::string(1, c);
    }
    return out;
}

// The XML of a model file; empty when it cannot be read or written as XML.
inline std::string xmlFromModelFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return xmlFromModelText(text.str()).xml;
}
} // namespace test
