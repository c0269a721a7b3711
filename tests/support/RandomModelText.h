/*
 * Renders a RandomModel as indented model text, building one string per Writer in its public _text
 * member. modelTextOf writes the Header block, the Model line and the main model's declarations.
 * It then writes each sub-model through a Writer of its own and appends that writer's text to the
 * main one, and it ends with the main model's expression groups. Each line is indented two spaces
 * per depth. Flag attributes are spelt through the FlagSpelling the model carries, which
 * declarations must store before flag or body run.
 */
#pragma once
// The model text of a generated model (RandomModel.h).
#include <RandomModel.h>

#include <string>

namespace test
{
namespace randomtext
{
// Holds the text built so far and the flag spelling of the model being written; one instance
// writes one model or sub-model, so the spelling stored by declarations applies to that model's
// body.
class Writer
{
public:
    // copies: a sub-model that reads the main model's parameters as copies of
    // its own.
    explicit Writer(bool copies)
        : _copies(copies)
    {
    }

    // A name a sub-model marks as the main model's is @main.name, or the
    // name of its copy.
    std::string expr(const std::string& text) const
    {
        // Each mainMark is dropped, and without copies it becomes the @main. prefix: for a text
        // holding the mark then p, a main writer yields @main.p and a copying writer yields p.
        std::string out;
        for (char c : text)
        {
            if (c != mainMark)
                out += c;
            else if (!_copies)
                out += "@main.";
        }
        return out;
    }

    void line(unsigned depth, const std::string& text, const std::string& comment = {})
    {
        // Indents two spaces per level, so depth 2 gives four spaces, and appends the comment
        // after // only when one is given; every line ends in a newline.
        _text += std::string(2 * depth, ' ') + text + (comment.empty() ? "" : " // " + comment) + "\n";
    }

    // A flag's attribute as the model spells it; empty where it stands at
    // its default and the model writes no defaults.
    std::string flag(const char* name, bool on, bool byDefault) const
    {
        // Written unless the value equals its default and the spelling omits defaults, so with
        // written set even default values appear.
        return on == byDefault && !_flags.written ? "" : std::string(name) + " = " + _flags.text(on);
    }

    static std::string joined(const std::string& a, const std::string& b)
    {
        // Adds the comma only between two non-empty parts: joined("out = x", "") is just the first
        // part, and two empty parts give an empty string.
        return a.empty() || b.empty() ? a + b : a + ", " + b;
    }

    void declarations(const RandomModel& m, unsigned depth)
    {
        // Stored first because flag, here and later in body, reads this model's spelling.
        _flags = m.flags;
        // A complex static model has conjugate variables unless it says not.
        const bool complexStatic = m.complex && !isDynamic(m);
        const std::string attributes =
            joined(flag("out", m.allOut, false), complexStatic ? flag("conj", m.conjugates, true) : "");
        // The Vars header is written even with no variables; the bracket appears only if some
        // attribute survived.
        line(depth, attributes.empty() ? "Vars" : "Vars [" + attributes + "]");
        symbols(m.vars, depth + 1);
        // Params, Distribs and Stats headers appear only for non-empty lists.
        if (!m.params.empty())
        {
            line(depth, "Params");
            symbols(m.params, depth + 1);
        }
        if (!m.generators.empty())
        {
            line(depth, "Distribs");
            for (const RandomGenerator& g : m.generators)
                line(depth + 1, g.name + " " + generatorAttributes(g));
        }
        if (!m.statistics.empty())
        {
            line(depth, "Stats");
            for (const std::string& s : m.statistics)
                line(depth + 1, s);
        }
    }

    void symbols(const std::vector<Declaration>& declarations, unsigned depth)
    {
        for (const Declaration& d : declarations)
        {
            const std::string out = flag("out", d.out, false);
            // A declaration becomes its name, then = value with main marks resolved by expr, then
            // a bracketed out flag if written, then its comment.
            line(depth, d.name + (d.value.empty() ? "" : " = " + expr(d.value)) + (out.empty() ? "" : " [" + out + "]"),
                 d.comment);
        }
    }

    std::string generatorAttributes(const RandomGenerator& g) const
    {
        static const char* const types[] = {"Uniform", "Uniform", "Bernoulli", "Gauss",  "LogGauss",
                                            "Expo",    "Poisson", "Gamma",     "ChiSqr", "Student"};
        // types is indexed by the enum's integer value, and its first two entries both spell
        // Uniform, so the integer flag below tells the two uniform kinds apart.
        std::string out = "[type = " + std::string(types[int(g.type)]);
        for (const auto& [name, value] : g.parameters)
            out += ", " + name + " = " + value;
        // out already holds the type, so joined adds , integer = ... only when the flag is
        // written.
        if (g.type == Distribution::UniformInteger || g.type == Distribution::Uniform)
            out = joined(out, flag("integer", g.type == Distribution::UniformInteger, false));
        return out + "]";
    }

    void equation(const Equation& e, unsigned depth)
    {
        if (e.condition.empty())
        {
            // An unconditional equation is its expression with an optional weight attribute.
            line(depth, expr(e.fx) + (e.weight.empty() ? "" : " [w = " + e.weight + "]"), e.comment);
            return;
        }
        // A conditional equation always writes both branches, each one level deeper, and each
        // branch may itself be conditional.
        line(depth, "if " + expr(e.condition), e.comment);
        equation(e.branches[0], depth + 1);
        line(depth, "else");
        equation(e.branches[1], depth + 1);
        line(depth, "end");
    }

    void equations(const char* group, const std::vector<Equation>& list, unsigned depth)
    {
        if (list.empty())
            return;
        line(depth, group);
        for (const Equation& e : list)
            equation(e, depth + 1);
    }

    static std::string signal(const std::string& s) { return s.empty() ? "" : " [signal = " + s + "]"; }

    std::string target(const std::string& name) const
    {
        // Only a leading mark is replaced, always by @main., whatever _copies says; marks inside
        // values go through expr instead.
        return !name.empty() && name[0] == mainMark ? "@main." + name.substr(1) : name;
    }

    void statements(const std::vector<Statement>& list, unsigned depth)
    {
        for (const Statement& s : list)
        {
            // A non-empty target marks an assignment; otherwise the statement is an if block whose
            // else part is written only when hasElse is set.
            if (!s.target.empty())
            {
                line(depth, target(s.target) + " " + s.sign + " " + expr(s.value), s.comment);
                continue;
            }
            // signal returns a bracketed attribute or nothing, so an empty signal leaves the if
            // line bare.
            line(depth, "if " + expr(s.condition) + signal(s.thenSignal), s.comment);
            statements(s.then, depth + 1);
            if (s.hasElse)
            {
                line(depth, "else" + signal(s.elseSignal));
                statements(s.otherwise, depth + 1);
            }
            line(depth, "end");
        }
    }

    void group(const char* name, const std::vector<Statement>& list, unsigned depth)
    {
        if (list.empty())
            return;
        line(depth, name);
        statements(list, depth + 1);
    }

    // The groups of expressions of a model or a sub-model.
    void body(const RandomModel& m, unsigned depth)
    {
        // Groups come out in a fixed order: WLSEs for a WLS model or NLEs otherwise, ECs, ODEs,
        // TFs, PreProc, PostProc, then Limits; empty groups are left out.
        equations(m.kind == ModelKind::WLS ? "WLSEs" : "NLEs", m.equations, depth);
        equations("ECs", m.constraints, depth);
        if (!m.differential.empty())
        {
            line(depth, "ODEs");
            for (const std::string& d : m.differential)
                line(depth + 1, expr(d));
        }
        if (!m.transferFunctions.empty())
        {
            line(depth, "TFs");
            // Transfer functions are written as given, without expr, so any main mark in them
            // stays.
            for (const std::string& tf : m.transferFunctions)
                line(depth + 1, tf);
        }
        group("PreProc", m.preProc, depth);
        group("PostProc", m.postProc, depth);
        if (m.limits.empty())
            return;
        line(depth, "Limits");
        for (const LimitGroup& g : m.limits)
        {
            // As the generator chose it, or at its default (on).
            const std::string enabled =
                g.enabled.empty() ? flag("enabled", true, true) : "enabled = " + _flags.text(g.enabled == "true");
            // enabled is written whenever the generator chose a value, even the default, and any
            // choice but "true" spells off; the group's statements sit one level below the group
            // line.
            line(depth + 1, enabled.empty() ? "group" : "group [" + enabled + "]");
            statements(g.statements, depth + 2);
            line(depth + 1, "end");
        }
    }

    // Public so modelTextOf can append a sub-model writer's text to the main writer's.
    std::string _text;

private:
    bool _copies;
    // Default-constructed until declarations stores a model's spelling.
    FlagSpelling _flags;
};

inline const char* textType(ModelKind kind)
{
    static const char* const types[] = {"NL", "WLS", "ODE", "DAE"};
    // The entries must follow ModelKind's enumerator order, since the kind's integer value is the
    // index.
    return types[int(kind)];
}

// The attributes of a Model or SubModel line.
inline std::string modelAttributes(const RandomModel& m)
{
    // A complex NL model with eps 1e-6 gives [type = NL, domain = cmplx, eps = 1e-6]; each
    // optional part appears only when set.
    std::string out = std::string("[type = ") + textType(m.kind);
    if (m.complex)
        out += ", domain = cmplx";
    if (!m.eps.empty())
        out += ", eps = " + m.eps;
    if (!m.method.empty())
        out += ", method = " + m.method;
    if (!m.title.empty())
        out += ", name = \"" + m.title + "\"";
    return out + "]";
}
} // namespace randomtext

inline std::string modelTextOf(const RandomModel& m)
{
    randomtext::Writer main(false);
    main.line(0, "Header:");
    // A zero maxIter is written nowhere; otherwise it goes either to the Header or to the Model
    // line, as maxIterOnModelLine chooses.
    if (m.maxIter && !m.maxIterOnModelLine)
        main.line(1, "maxIter = " + std::to_string(m.maxIter));
    if (!m.step.empty())
        main.line(1, "dTime = " + m.step);
    main.line(0, "end");
    std::string attributes = randomtext::modelAttributes(m);
    if (m.maxIter && m.maxIterOnModelLine)
        attributes.insert(attributes.size() - 1, ", maxIter = " + std::to_string(m.maxIter));
    main.line(0, "Model " + attributes);
    main.declarations(m, 1);
    for (const RandomModel& sub : m.subModels)
    {
        std::string attributes = randomtext::modelAttributes(sub);
        // copiesParams is read from the main model: it gives every sub-model copyPars = -1 and
        // makes that sub-model's writer drop main marks instead of writing @main..
        if (m.copiesParams)
            attributes.insert(attributes.size() - 1, ", copyPars = -1");
        if (sub.maxIter)
            attributes.insert(attributes.size() - 1, ", maxIter = " + std::to_string(sub.maxIter));
        // alwaysOn is spelt with the main model's flags and is written when on or when that
        // spelling writes defaults.
        if (sub.alwaysOn || m.flags.written)
            attributes.insert(attributes.size() - 1, ", alwaysOn = " + m.flags.text(sub.alwaysOn));
        main.line(1, "SubModel " + attributes);
        // A separate writer stores the sub-model's flags without touching the main writer's; its
        // lines start at depth 2 and are appended below the SubModel line.
        randomtext::Writer writer(m.copiesParams);
        writer.declarations(sub, 2);
        writer.body(sub, 2);
        main._text += writer._text;
        main.line(1, "end");
    }
    // The main model's body follows all of its sub-models.
    main.body(m, 1);
    main.line(0, "end");
    return main._text;
}
} // namespace test
