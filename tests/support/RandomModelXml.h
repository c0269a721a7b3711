/*
 * Renders a RandomModel as an XML document. xmlOf writes the prolog and a root Model element with
 * rootAttributes, and fills it through Writer::model. That method writes the declarations and the
 * equation and statement sections, then writes each sub-model as a nested Model inside Init by
 * recursing into the same Writer. Text gathers in the public _text. Callers escape attribute
 * values, mostly through expression, and flag attributes use the FlagSpelling last stored by
 * declarations.
 */
#pragma once
// The XML form of a generated model (RandomModel.h).
#include <RandomModel.h>
#include <XmlEscape.h>

#include <string>

namespace test
{
namespace randomxml
{
// An expression: a child reads its parent's parameters under their names.
// Its comment ends at the attribute's end, where a line break would end the
// expression: the carriage returns that model text drops stay out.
inline std::string expression(const std::string& text, const std::string& comment = {})
{
    // A value holding the mark then p, with comment c, becomes p // c before escaping.
    std::string out;
    for (char c : text)
        if (c != mainMark)
            out += c;
    if (!comment.empty())
        out += " // ";
    for (char c : comment)
        if (c != '\r')
            out += c;
    // Escaping comes last, so the // separator and the comment are escaped together with the
    // expression.
    return xmlEscaped(out);
}

// Any text, its carriage returns as references.
inline std::string freeText(const std::string& text)
{
    std::string out;
    for (char c : xmlEscaped(text))
        out += c == '\r' ? std::string("&#13;") : std::string(1, c);
    return out;
}

inline std::string attribute(const char* name, const std::string& value)
{
    // Does not escape the value; callers escape what needs it, through xmlEscaped or expression.
    return std::string(" ") + name + "=\"" + value + "\"";
}

class Writer
{
public:
    // A flag's attribute as the model spells it; empty where it stands at
    // its default and the model writes no defaults.
    std::string flag(const char* name, bool on, bool byDefault) const
    {
        // Same rule as in the model text, but spelt with _flags.xml as an XML attribute.
        return on == byDefault && !_flags.written ? "" : attribute(name, _flags.xml(on));
    }

    void declarations(const RandomModel& m)
    {
        // Stored first; flag calls that follow use this spelling until the next declarations call.
        _flags = m.flags;
        if (!m.statistics.empty())
        {
            std::string names;
            for (const std::string& s : m.statistics)
                names += (names.empty() ? "" : ",") + s;
            // Names are comma-joined; one statistic uses the attribute name and several use names,
            // so a and b give names="a,b".
            _text += "<Stats" + attribute(m.statistics.size() == 1 ? "name" : "names", xmlEscaped(names)) + "/>\n";
        }
        if (!m.generators.empty())
        {
            _text += "<RndGens>\n";
            for (const RandomGenerator& g : m.generators)
                _text += "  <RndGen" + attribute("name", xmlEscaped(g.name)) + generatorAttributes(g) + "/>\n";
            _text += "</RndGens>\n";
        }
        // Conjugate variables are off unless Vars says so.
        const bool complexStatic = m.complex && !isDynamic(m);
        _text +=
            "<Vars" + flag("out", m.allOut, false) + (complexStatic ? flag("conj", m.conjugates, false) : "") + ">\n";
        symbols("Var", m.vars);
        // Params is always written, even when empty, and carries the model's step as dT when one
        // is set.
        _text += "</Vars>\n<Params" + (m.step.empty() ? "" : attribute("dT", m.step)) + ">\n";
        symbols("Param", m.params);
        _text += "</Params>\n";
    }

    void symbols(const char* element, const std::vector<Declaration>& declarations)
    {
        // Each declaration is one self-closing element; its comment travels inside val through
        // expression, so a declaration without a value writes no comment.
        for (const Declaration& d : declarations)
            _text += std::string("  <") + element + attribute("name", xmlEscaped(d.name)) +
                     (d.value.empty() ? "" : attribute("val", expression(d.value, d.comment))) +
                     flag("out", d.out, false) + "/>\n";
    }

    std::string generatorAttributes(const RandomGenerator& g) const
    {
        static const char* const types[] = {"Uniform", "Uniform", "Bernoulli", "Gauss",  "LogGauss",
                                            "Expo",    "Poisson", "Gamma",     "ChiSqr", "Student"};
        std::string out = attribute("type", types[int(g.type)]);
        for (const auto& [name, value] : g.parameters)
            out += attribute(g.type == Distribution::Bernoulli && name == "p" ? "probTrue" : name.c_str(), value);
        // A uniform generator draws real numbers unless real says not.
        if (g.type == Distribution::UniformInteger || g.type == Distribution::Uniform)
            out += flag("real", g.type == Distribution::Uniform, true);
        return out;
    }

    void equation(const Equation& e)
    {
        if (e.condition.empty())
        {
            // The equation's comment goes inside fx; the weight is escaped but carries no comment.
            _text += "<Eq" + attribute("fx", expression(e.fx, e.comment)) +
                     (e.weight.empty() ? "" : attribute("w", xmlEscaped(e.weight))) + "/>\n";
            return;
        }
        // A conditional equation carries its comment on cond and always writes both Then and Else.
        _text += "<Eq" + attribute("cond", expression(e.condition, e.comment)) + ">\n";
        branch("Then", e.branches[0]);
        branch("Else", e.branches[1]);
        _text += "</Eq>\n";
    }

    void branch(const char* name, const Equation& e)
    {
        // Only an unconditional branch marked compact collapses into an fx attribute on Then or
        // Else; any other branch nests a full Eq.
        if (e.condition.empty() && e.compact)
        {
            _text += std::string("<") + name + attribute("fx", expression(e.fx, e.comment)) + "/>\n";
            return;
        }
        _text += std::string("<") + name + ">\n";
        equation(e);
        _text += std::string("</") + name + ">\n";
    }

    void equations(const char* section, const std::vector<Equation>& list)
    {
        if (list.empty())
            return;
        _text += std::string("<") + section + ">\n";
        for (const Equation& e : list)
            equation(e);
        _text += std::string("</") + section + ">\n";
    }

    static std::string target(const std::string& name)
    {
        // The leading mark becomes base. rather than the model text's @main.; expression then
        // drops any mark left in the rest.
        return !name.empty() && name[0] == mainMark ? "base." + name.substr(1) : name;
    }

    void statements(const std::vector<Statement>& list)
    {
        for (const Statement& s : list)
        {
            if (!s.target.empty())
            {
                // An assignment becomes one fx string of target, sign and value, with the comment
                // appended.
                _text += "<Eq" +
                         attribute("fx", expression(target(s.target) + " " + s.sign + " " + s.value, s.comment)) +
                         "/>\n";
                continue;
            }
            _text += "<Eq" + attribute("cond", expression(s.condition, s.comment)) + ">\n";
            branch("Then", s.then, s.thenSignal, s.compact);
            // Else is written only with hasElse, so an Eq may hold Then alone.
            if (s.hasElse)
                branch("Else", s.otherwise, s.elseSignal, s.compact);
            _text += "</Eq>\n";
        }
    }

    void branch(const char* name, const std::vector<Statement>& list, const std::string& signal, bool compact)
    {
        const std::string open = std::string("<") + name + (signal.empty() ? "" : attribute("signal", signal));
        // The short form needs compact and exactly one statement that is an assignment; an empty
        // list, an if, or two assignments nest Eq elements instead.
        const bool oneAssignment = list.size() == 1 && !list[0].target.empty();
        if (compact && oneAssignment)
        {
            const Statement& s = list[0];
            _text +=
                open + attribute("fx", expression(target(s.target) + " " + s.sign + " " + s.value, s.comment)) + "/>\n";
            return;
        }
        _text += open + ">\n";
        statements(list);
        _text += std::string("</") + name + ">\n";
    }

    void group(const char* section, const std::vector<Statement>& list)
    {
        if (list.empty())
            return;
        _text += std::string("<") + section + ">\n";
        statements(list);
        _text += std::string("</") + section + ">\n";
    }

    void model(const RandomModel& m)
    {
        declarations(m);
        // Sections follow a fixed order: MeasEqs for WLS or NLEqs otherwise, then ECs, ODEqs, TFs,
        // PreProc, Limits and PostProc, each only when non-empty; Limits comes before PostProc
        // here.
        equations(m.kind == ModelKind::WLS ? "MeasEqs" : "NLEqs", m.equations);
        equations("ECs", m.constraints);
        if (!m.differential.empty())
        {
            _text += "<ODEqs>\n";
            for (const std::string& d : m.differential)
                _text += "<Eq" + attribute("fx", expression(d)) + "/>\n";
            _text += "</ODEqs>\n";
        }
        if (!m.transferFunctions.empty())
        {
            _text += "<TFs>\n";
            for (const std::string& tf : m.transferFunctions)
                _text += "<Eq" + attribute("fx", xmlEscaped(tf)) + "/>\n";
            _text += "</TFs>\n";
        }
        group("PreProc", m.preProc);
        if (!m.limits.empty())
        {
            _text += "<Limits>\n";
            for (const LimitGroup& g : m.limits)
            {
                // As the generator chose it, or at its default (on).
                const std::string enabled = g.enabled.empty() ? flag("enabled", true, true)
                                                              : attribute("enabled", _flags.xml(g.enabled == "true"));
                // enabled is written whenever the generator chose it, and any value but "true" is
                // written as off.
                _text += "<Group" + enabled + ">\n";
                statements(g.statements);
                _text += "</Group>\n";
            }
            _text += "</Limits>\n";
        }
        group("PostProc", m.postProc);
        if (m.subModels.empty())
            return;
        _text += "<Init>\n";
        for (const RandomModel& sub : m.subModels)
        {
            // Every sub-model element takes the parent's subModelName, its own solver attributes
            // with maxIter, and an alwaysOn flag with default off; model then recurses, so a
            // sub-model's own sub-models nest in its Init.
            _text += "<Model" + attribute("name", xmlEscaped(m.subModelName)) + rootAttributes(sub, true) +
                     flag("alwaysOn", sub.alwaysOn, false) + ">\n";
            model(sub);
            _text += "</Model>\n";
        }
        _text += "</Init>\n";
    }

    // The iteration limit of a main model is its solver's.
    static std::string rootAttributes(const RandomModel& m, bool child)
    {
        // domain is always written as real or cmplx; maxIter is written only for a child, and desc
        // only for the main model, with its carriage returns kept as references.
        std::string out = attribute("type", solverType(m.kind)) + attribute("domain", m.complex ? "cmplx" : "real");
        if (!m.eps.empty())
            out += attribute("eps", m.eps);
        if (child && m.maxIter)
            out += attribute("maxIter", std::to_string(m.maxIter));
        if (!m.method.empty())
            out += attribute("method", m.method);
        if (!child && !m.title.empty())
            out += attribute("desc", freeText(m.title));
        return out;
    }

    std::string _text;

private:
    // Set by each declarations call, so after model recurses into a sub-model it holds that
    // sub-model's spelling.
    FlagSpelling _flags;
};
} // namespace randomxml

inline std::string xmlOf(const RandomModel& m)
{
    randomxml::Writer writer;
    writer.model(m);
    // The root element wraps the writer's text, and its attributes come from rootAttributes with
    // no maxIter and no name.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Model" + randomxml::Writer::rootAttributes(m, false) + ">\n" +
           writer._text + "</Model>\n";
}
} // namespace test
