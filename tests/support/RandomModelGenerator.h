#pragma once
// A generator of random valid models (RandomModel.h) of every kind: static
// real and complex Newton models (with or without conjugate variables),
// measurement models with and without constraints, DAE and ODE models with
// transfer functions; with conditions, limits, a sub-model, PreProc,
// PostProc, limit groups, random generators and statistics.
//
// Every model is well posed, so that a road that fails to solve it shows a
// fault of that road. The equations are triangular in an order of their own:
// each fixes one variable through a term of it alone (a*x, x^3 + a*x,
// x + b*sin(x), ...) whose derivative stays away from 0, given the variables
// before it, which they read through bounded terms. A limit group signals
// once at most (the equation it switches then holds its variable below the
// bound), random draws come from generators that draw one value, and the
// dynamic models are stable at their steps.
#include <RandomChoices.h>
#include <RandomModel.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace test
{
namespace randommodel
{
// An expression and its conjugate: conj(z) for a complex symbol z, a - bi for
// the literal a + bi, the same function of the conjugates for a function of
// real coefficients.
struct Expr
{
    std::string text;
    std::string conj;
};

inline Expr same(const std::string& text) { return {text, text}; }

inline Expr join(const Expr& a, const char* op, const Expr& b) { return {a.text + op + b.text, a.conj + op + b.conj}; }

inline Expr call(const char* function, const Expr& a)
{
    return {std::string(function) + "(" + a.text + ")", std::string(function) + "(" + a.conj + ")"};
}

inline Expr bracket(const Expr& a) { return {"(" + a.text + ")", "(" + a.conj + ")"}; }

// An equation and its conjugate equation.
struct EquationPair
{
    Equation plain, conjugate;
};

class Generator
{
public:
    explicit Generator(Choices& choices)
        : _c(choices)
    {
    }

    RandomModel model()
    {
        RandomModel m;
        const ModelKind kinds[] = {ModelKind::NL,  ModelKind::NL,  ModelKind::NL,  ModelKind::WLS, ModelKind::WLS,
                                   ModelKind::ODE, ModelKind::ODE, ModelKind::DAE, ModelKind::DAE};
        m.kind = _c.oneOf(kinds);
        m.complex = _complex = _c.percent(30);
        _dynamic = isDynamic(m);
        m.conjugates = _conj = _complex && !_dynamic && _c.percent(50);
        if (m.kind != ModelKind::ODE)
            m.eps = pick({"", "", "1e-8", "1e-10", "1e-9"});
        if (_c.percent(30))
            m.maxIter = pick({50, 200, 1000});
        m.maxIterOnModelLine = _c.percent(50);
        if (m.kind == ModelKind::DAE)
            m.method = pick({"", "Euler", "Trapez", "RK2", "RK4", "RK6"});
        // An explicit integrator reads no method from its Model line.
        if (m.kind == ModelKind::ODE && _c.percent(20))
            m.method = pick({"RK4", "Euler"});
        if (_dynamic)
            m.step = pick({"0.1", "0.05", "0.2", "0.025"});
        m.allOut = _c.percent(15);
        m.flags = flagSpelling();
        if (_c.percent(10))
            m.title = pastedText();
        inputs(m);
        for (unsigned i = between(0, 2); i > 0; --i)
            derived(m, _preProcTargets);
        generators(m);
        if (_c.percent(25))
            subModel(m);
        if (_c.percent(30))
            limitSwitch(m);
        switch (m.kind)
        {
        case ModelKind::NL: staticModel(m, between(1, 5)); break;
        case ModelKind::WLS: measurementModel(m); break;
        case ModelKind::ODE: odeModel(m); break;
        case ModelKind::DAE: daeModel(m); break;
        }
        if (_c.percent(20))
            valueReadingOthers(m);
        preProc(m);
        postProc(m);
        if (_c.percent(30))
            startValuesInAnyOrder(m);
        return m;
    }

private:
    unsigned between(unsigned from, unsigned to) { return _c.between(from, to); }

    template <typename T>
    T pick(std::initializer_list<T> items)
    {
        return items.begin()[_c.below(unsigned(items.size()))];
    }
    const char* pick(std::initializer_list<const char*> items) { return pick<const char*>(items); }

    // A name no other symbol of the model has.
    std::string name(std::initializer_list<const char*> prefixes)
    {
        return std::string(pick(prefixes)) + std::to_string(_names++);
    }

    Expr symbol(const std::string& n) const { return _complex ? Expr {n, "conj(" + n + ")"} : same(n); }

    std::string comment()
    {
        if (!_c.percent(10))
            return "";
        return _c.percent(25) ? pastedText() : pick({"why", "from the data sheet", "see above", "rated value"});
    }

    // Text pasted from a document, which a comment or a string holds as
    // it is: characters that no name or expression may hold, and carriage
    // returns, which a file's line drops there.
    const char* pastedText()
    {
        return pick({"x\u00A0\u2212 2\u200B", "p\u200Dq \u00AD\u202Eabc\u202C", "a \uFF1D b \u00D7 c \u2215 d",
                     "\u3164\u2800\u2061\u2066rtl\u2069", "from\rthe data sheet", "\u02D7 1\u2796 2 \u2013 3\r",
                     "tag\U000E0041\uFE0F", "two\r\rreturns"});
    }

    // Numbers, in every form both read.
    const char* coefficient() { return pick({"0.1", "0.2", "0.25", "0.3", "0.5", "1e-1", "2.5E-1"}); }
    const char* moderate() { return pick({"0.5", "1", "1.5", "2", "2.5", "3", "0.75", "1.25", "2.", "15e-1", "0.50"}); }
    Expr complexLiteral()
    {
        return pick<Expr>({{"(1 + 0.5i)", "(1 - 0.5i)"},
                           {"(0.5 - 2i)", "(0.5 + 2i)"},
                           {"2i", "(-2i)"},
                           {"(-1.5 + 1i)", "(-1.5 - 1i)"}});
    }

    // The spellings of the model's flags: every one that both roads read.
    FlagSpelling flagSpelling()
    {
        FlagSpelling f;
        f.on = pick({"true", "true", "1", "2.5", "-1", "1e3", "2."});
        f.off = pick({"false", "false", "0", "0.0", "-0"});
        if (_c.percent(25))
            f.xmlOn = "True";
        if (_c.percent(25))
            f.xmlOff = "False";
        f.written = _c.percent(40);
        return f;
    }

    // A comment of a feed line that holds what a feed holds: << and <.
    std::string feedComment()
    {
        return _c.percent(50) ? pick({"was: << 100", "<< x", "a < b", "r = 5 << 2", "<<"}) : "";
    }

    // Parameters the equations read, declared with values.
    void inputs(RandomModel& m)
    {
        const unsigned n = between(1, 4);
        for (unsigned i = 0; i < n; ++i)
        {
            Declaration d {name({"p", "k", "c_", "gain", "Tä", "temperature_"}), moderate(), _c.percent(20), comment()};
            if (_complex && _c.percent(40))
                d.value = pick({"1.5 + 0.5i", "2 - 1i", "1i", "0.5 + 0.25i"});
            else if (!_inputs.empty() && _c.percent(30))
            {
                // A value computed from one declared before it.
                const std::string& before = _inputs[_c.below(unsigned(_inputs.size()))];
                d.value = pick({"2*", "1 + ", "0.5*"}) + before;
            }
            else if (_c.percent(10))
                d.value.clear();
            _inputs.push_back(d.name);
            m.params.push_back(d);
        }
        // A value may read a parameter declared after it, which is computed
        // first, unless that one reads it.
        if (n > 1 && _c.percent(15))
        {
            Declaration& first = m.params[m.params.size() - n];
            const std::string value = "1 + " + m.params[m.params.size() - 1].name;
            if (!readsThrough(m, value, first.name))
                first.value = value;
        }
    }

    // A parameter's value that reads a draw, a variable, the step or the
    // time, each with its value at load: start values are computed after
    // the plain ones, each after the values it reads.
    void valueReadingOthers(RandomModel& m)
    {
        const std::string& input = _inputs[_c.below(unsigned(_inputs.size()))];
        for (Declaration& d : m.params)
        {
            if (d.name != input)
                continue;
            switch (_c.below(_dynamic ? 3 : 2))
            {
            case 0: d.value = _fixedGenerators.empty() ? "1" : "rnd(" + _fixedGenerators[0] + ")"; break;
            case 1:
            {
                const std::string value = "1 + " + m.vars[_c.below(unsigned(m.vars.size()))].name;
                d.value = readsThrough(m, value, d.name) ? "1" : value;
                break;
            }
            default: d.value = pick({"10*dT", "t + 1"}); break;
            }
        }
    }

    // Whether value reads name, itself or through the start values of the
    // symbols it reads: a value that does would close a cycle, which no
    // load computes.
    static bool readsThrough(const RandomModel& m, const std::string& value, const std::string& name)
    {
        std::vector<std::string> toRead {value};
        std::vector<std::string> met;
        while (!toRead.empty())
        {
            const std::string text = toRead.back();
            toRead.pop_back();
            for (const std::string& word : wordsOf(text))
            {
                if (word == name)
                    return true;
                if (std::find(met.begin(), met.end(), word) != met.end())
                    continue;
                met.push_back(word);
                for (const std::vector<Declaration>* group : {&m.vars, &m.params})
                    for (const Declaration& d : *group)
                        if (d.name == word)
                            toRead.push_back(d.value);
            }
        }
        return false;
    }

    // The names a value's text may read.
    static std::vector<std::string> wordsOf(const std::string& text)
    {
        std::vector<std::string> words;
        std::string word;
        for (const char c : text + " ")
        {
            const auto u = static_cast<unsigned char>(c);
            if (std::isalnum(u) || c == '_' || c == '#' || c == '@' || u >= 0x80)
                word += c;
            else if (!word.empty())
            {
                words.push_back(word);
                word.clear();
            }
        }
        return words;
    }

    // Parameters whose start values read one another, declared in a
    // shuffled order among the others; their values, computed here in the
    // order of their reads, are what both roads must give them.
    void startValuesInAnyOrder(RandomModel& m)
    {
        std::vector<Declaration> declared;
        const unsigned n = between(2, 5);
        for (unsigned i = 0; i < n; ++i)
        {
            Declaration d {name({"sv", "start_", "früh"}), "", false, comment()};
            double value = 0;
            if (i == 0)
            {
                const bool number = _c.percent(50);
                d.value = number ? "1.25" : "2^2 - 1.5";
                value = number ? 1.25 : 2.5;
            }
            else
            {
                const auto [a, va] = m.startValues[_c.below(unsigned(m.startValues.size()))];
                const auto [b, vb] = m.startValues[_c.below(unsigned(m.startValues.size()))];
                switch (_c.below(4))
                {
                case 0: d.value = "1 + " + a + "/2", value = 1 + va / 2; break;
                case 1: d.value = "(" + a + " + " + b + ")/2", value = (va + vb) / 2; break;
                case 2: d.value = "2 - " + a, value = 2 - va; break;
                default: d.value = a + "*" + b + "/4 + 0.5", value = va * vb / 4 + 0.5; break;
                }
            }
            m.startValues.emplace_back(d.name, value);
            declared.push_back(d);
        }
        for (const Declaration& d : shuffled(declared))
            m.params.insert(m.params.begin() + _c.below(unsigned(m.params.size()) + 1), d);
    }

    // A parameter of the model that PreProc, PostProc or a sub-model sets.
    std::string derived(RandomModel& m, std::vector<std::string>& list, const char* start = "")
    {
        Declaration d {name({"d", "r", "res_"}), start, _c.percent(20), ""};
        list.push_back(d.name);
        m.params.push_back(d);
        return d.name;
    }

    void generators(RandomModel& m)
    {
        const unsigned n = _c.percent(40) ? between(1, 3) : 0;
        for (unsigned i = 0; i < n; ++i)
        {
            RandomGenerator g {name({"g", "noise", "draw"}), Distribution::Uniform, {}};
            switch (_c.below(11))
            {
            // One value only: drawn by both roads alike.
            case 0:
            case 1:
                g.parameters = {{"min", moderate()}};
                g.parameters.push_back({"max", g.parameters[0].second});
                break;
            case 2:
                g.type = Distribution::UniformInteger;
                g.parameters = {{"min", "3"}, {"max", "3"}};
                break;
            case 3:
                g.type = Distribution::Bernoulli;
                g.parameters = {{"p", pick({"0", "1"})}};
                break;
            // Declared, never drawn: their draws differ from load to load.
            case 4: g.parameters = {{"min", "0"}, {"max", "1"}}; break;
            case 5:
                g.type = _c.percent(50) ? Distribution::Gauss : Distribution::LogGauss;
                g.parameters = {{"mean", "1"}, {"dev", "0.5"}};
                if (_c.percent(50))
                    g.parameters.push_back({"width", "2"});
                break;
            case 6:
                g.type = Distribution::Expo;
                g.parameters = {{"lambda", "2"}};
                break;
            case 7:
                g.type = Distribution::Poisson;
                g.parameters = {{"lambda", "3"}};
                break;
            case 8:
                g.type = Distribution::Gamma;
                g.parameters = {{"alpha", "2"}, {"beta", "1.5"}};
                break;
            case 9:
                g.type = Distribution::ChiSqr;
                g.parameters = {{"k", "3"}};
                break;
            default:
                g.type = Distribution::Student;
                g.parameters = {{"n", "4"}};
                break;
            }
            const bool fixed = g.type == Distribution::Bernoulli || g.type == Distribution::UniformInteger ||
                               (g.type == Distribution::Uniform && g.parameters[0].second == g.parameters[1].second);
            if (fixed)
                _fixedGenerators.push_back(g.name);
            m.generators.push_back(g);
        }
    }

    // A parameter that a limit group sets once a variable passes a bound;
    // an equation then holds that variable below it.
    void limitSwitch(RandomModel& m)
    {
        _held = name({"held", "h"});
        m.params.push_back({_held, "", false, ""});
        _bound = pick({"0.5", "1", "2", "-0.5"});
    }

    // Terms.

    // A term of x alone whose derivative stays away from 0.
    Expr ownTerm(const Expr& x)
    {
        if (_complex)
        {
            const Expr a = _c.percent(50) ? same(pick({"2", "3", "0.5", "-1.5"})) : complexLiteral();
            switch (_c.below(3))
            {
            case 0: return join(a, "*", x);
            case 1: return join(x, "*", a);
            default: return join(x, "/", a);
            }
        }
        // Newton's whole steps converge from any start where the derivative
        // stays within a factor of two; a cubic needs the damping of the
        // static solver.
        switch (_linear ? 5 * _c.below(2) : _c.below(6))
        {
        case 0: return join(same(pick({"2", "0.5", "3", "-2", "1.5"})), "*", x);
        case 1:
            if (_dynamic)
                return join(same("3"), "*", x);
            return join(join(x, "^3 + ", same(pick({"1", "2"}))), "*", x);
        case 2: return join(x, " + 0.3*", call("sin", x));
        case 3: return join(join(same("2"), "*", x), " - 0.5*", call("atg", x));
        case 4: return join(x, " + ", join(same(pick({"0.5", "0.8"})), "*", call("tgh", x)));
        default: return join(x, "/", same(pick({"2", "0.5", "4"})));
        }
    }

    // A bounded term of the variables before: the chain stays moderate.
    Expr coupling(const std::vector<Expr>& before)
    {
        const Expr y = before[_c.below(unsigned(before.size()))];
        const Expr z = before[_c.below(unsigned(before.size()))];
        const Expr c = same(coefficient());
        if (_linear)
            return join(c, "*", y);
        if (_complex)
        {
            switch (_c.below(3))
            {
            case 0: return join(c, "*", y);
            case 1: return join(join(same("0.05"), "*", y), "*", z);
            default: return join(c, "*", call("sin", join(same("0.1"), "*", y)));
            }
        }
        switch (_c.below(9))
        {
        case 0: return join(c, "*", call("sin", y));
        case 1: return join(c, "*", call("cos", y));
        case 2: return join(c, "*", call("atg", y));
        case 3: return join(c, "*", same("lim(" + y.text + ", -2, 2)"));
        case 4: return join(join(c, "*", y), "/", bracket(join(same("1"), " + ", call("sqr", y))));
        case 5: return join(c, "*", y);
        case 6: return join(join(c, "*", call("sin", y)), "*", call("cos", z));
        case 7: return join(c, "*", call("exp", join(same("-"), "", call("sqr", y))));
        default: return join(c, "*", call("abs", y));
        }
    }

    Expr parameter(const std::vector<std::string>& list) { return symbol(list[_c.below(unsigned(list.size()))]); }

    // The readable parameters: inputs, PreProc's and a sub-model's.
    std::vector<std::string> readable() const
    {
        std::vector<std::string> out = _inputs;
        out.insert(out.end(), _preProcTargets.begin(), _preProcTargets.end());
        out.insert(out.end(), _subTargets.begin(), _subTargets.end());
        return out;
    }

    // The right side: parameters, numbers, a draw, the time.
    Expr rhs()
    {
        const std::vector<std::string> params = readable();
        switch (_c.below(_dynamic ? 12 : 11))
        {
        case 0: return same(moderate());
        case 1: return parameter(params);
        case 2: return join(same(moderate()), "*", parameter(params));
        case 3: return join(parameter(params), " + ", parameter(params));
        case 4: return join(parameter(params), "*", parameter(params));
        case 5: return _complex ? complexLiteral() : same("max(" + parameter(params).text + ", 1)");
        case 6:
        {
            if (_fixedGenerators.empty())
                return same("0");
            // A complex draw takes its imaginary part from a second draw.
            const std::string draw = "rnd(" + _fixedGenerators[_c.below(unsigned(_fixedGenerators.size()))] + ")";
            return _complex ? Expr {draw, "conj(" + draw + ")"} : same(draw);
        }
        case 7: return join(parameter(params), "/", same("2"));
        case 8: return same(pick({"pi/2", "e - 1", "true + 1", "2*false + 1"}));
        case 9: return join(parameter(params), " \\ ", same("2"));
        case 10: return join(same("-"), "", parameter(params));
        default: return same(pick({"sin(t)", "t", "1 - t/2", "10*dT"}));
        }
    }

    // A condition on parameters, a variable before, or the time.
    std::string condition(const std::vector<Expr>& before)
    {
        const std::vector<std::string> params = readable();
        const std::string p = parameter(params).text;
        if (_c.percent(15))
            return negativeComparison(p);
        switch (_c.below(_dynamic ? 11 : 10))
        {
        case 0: return p + " > " + moderate();
        case 1: return p + " <= " + parameter(params).text;
        case 2: return p + " > 1 and " + parameter(params).text + " < 3";
        case 3: return "not (" + p + " > 2)";
        case 4: return p + " != 1.5";
        case 5: return p + " == " + moderate() + " or " + p + " >= 2";
        case 6:
            if (!before.empty())
                return before[_c.below(unsigned(before.size()))].text + " < " + moderate();
            return p + " < 2";
        case 7: return p + " > 1 && " + parameter(params).text + " < 3";
        case 8: return p + " > 2 || " + parameter(params).text + " <= 1";
        case 9: return "!(" + p + " > 2) ## " + parameter(params).text + " > 1";
        default: return pick({"t > 0.33", "t <= 0.21"});
        }
    }

    // A comparison with a negative operand written without blanks, as
    // users write it: x<-1 is x < -1.
    std::string negativeComparison(const std::string& p)
    {
        const std::string bound = pick({"1", "0.5", "2.5", "1e-1"});
        switch (_c.below(5))
        {
        case 0: return p + "<-" + bound;
        case 1: return p + " <-" + bound;
        case 2: return "(" + p + ")<-" + bound;
        case 3: return p + "<=-" + bound;
        default: return p + ">-" + bound + " and " + p + "<-0.25";
        }
    }

    // Equations.

    // F + G = H in one of the forms model text takes.
    EquationPair ownEquation(const Expr& x, const std::vector<Expr>& before)
    {
        const Expr own = ownTerm(x);
        Expr g = same("");
        const unsigned nTerms = before.empty() ? 0 : between(0, 3);
        for (unsigned i = 0; i < nTerms; ++i)
            g = join(g, _c.percent(70) ? " + " : " - ", coupling(before));
        const Expr h = rhs();
        Expr fx;
        switch (_c.below(6))
        {
        case 0: fx = join(join(own, "", g), " = ", h); break;
        case 1: fx = join(own, " = ", nTerms ? join(join(h, " - (0", g), ")", same("")) : h); break;
        case 2: fx = join(h, " = ", join(own, "", g)); break;
        case 3: fx = join(join(own, "", g), " - ", bracket(h)); break;
        case 4: fx = join(join(join(own, "", g), " - ", bracket(h)), " = ", same("0")); break;
        default: fx = join(join(join(own, "", g), " - ", bracket(h)), " = ", same("0.25 - 0.25")); break;
        }
        const std::string note = comment();
        return {plainEquation(fx.text, note, _c.percent(50)), plainEquation(fx.conj, "", _c.percent(50))};
    }

    EquationPair equationFor(const Expr& x, const std::vector<Expr>& before, unsigned depth)
    {
        if (depth >= 2 || !_conditions || !_c.percent(20))
            return ownEquation(x, before);
        const std::string cond = condition(before);
        const EquationPair a = equationFor(x, before, depth + 1);
        const EquationPair b = equationFor(x, before, depth + 1);
        EquationPair out;
        out.plain = conditionalEquation(cond, a.plain, b.plain, comment());
        out.conjugate = conditionalEquation(cond, a.conjugate, b.conjugate);
        return out;
    }

    // The equation of the variable that the limit group watches: held below
    // the bound once the group has signalled.
    EquationPair heldEquation(const Expr& x, const std::vector<Expr>& before)
    {
        const EquationPair free = equationFor(x, before, 1);
        const std::string cap = _bound + " - 0.25";
        EquationPair out;
        const bool compact = _c.percent(50);
        out.plain = conditionalEquation(_held + " > 0", plainEquation(x.text + " = " + cap, "", compact), free.plain);
        out.conjugate =
            conditionalEquation(_held + " > 0", plainEquation(x.conj + " = " + cap, "", compact), free.conjugate);
        return out;
    }

    // n variables, each fixed by one equation (and its conjugate).
    void staticModel(RandomModel& m, unsigned n)
    {
        std::vector<Expr> vars = declareVariables(m, n, {"x", "y", "v", "flow_", "_v", "temperature_"});
        std::vector<Expr> before;
        for (const Expr& x : shuffled(vars))
        {
            const bool watched = !_held.empty() && _watched.empty() && _c.percent(60);
            const EquationPair e = watched ? heldEquation(x, before) : equationFor(x, before, 0);
            if (watched)
                _watched = x.text;
            m.equations.push_back(e.plain);
            if (_conj)
                m.equations.push_back(e.conjugate);
            before.push_back(x);
        }
        m.equations = shuffled(m.equations);
        limits(m);
    }

    std::vector<Expr> declareVariables(RandomModel& m, unsigned n, std::initializer_list<const char*> prefixes)
    {
        std::vector<Expr> out;
        for (unsigned i = 0; i < n; ++i)
        {
            Declaration d {name(prefixes), "", _c.percent(20), comment()};
            switch (_c.below(5))
            {
            case 0: break;
            case 1: d.value = _complex ? pick({"1", "0.5 + 0.5i", "1i"}) : pick({"1", "0.5", "-1", "2"}); break;
            case 2: d.value = _inputs[_c.below(unsigned(_inputs.size()))] + "/2"; break;
            default: d.value = moderate(); break;
            }
            m.vars.push_back(d);
            out.push_back(symbol(d.name));
        }
        return out;
    }

    template <typename T>
    std::vector<T> shuffled(std::vector<T> items)
    {
        for (std::size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[_c.below(unsigned(i))]);
        return items;
    }

    // Measurements: one that fixes each variable given those before it,
    // more that repeat them with weights, and constraints that each tie one
    // variable of their own to one of the others. Gauss-Newton steps taken
    // whole meet a misfit that does not vanish: a model with more than its
    // square set reads its variables linearly.
    void measurementModel(RandomModel& m)
    {
        const unsigned n = between(1, 4);
        std::vector<Expr> vars = declareVariables(m, n, {"x", "theta", "V"});
        std::vector<Expr> before;
        const std::vector<Expr> order = shuffled(vars);
        const unsigned extra = between(0, 3);
        const unsigned nConstraints = _c.percent(50) ? between(1, n) - 1 : 0;
        _linear = extra + nConstraints > 0;
        // A measurement or a constraint takes one form.
        _conditions = false;
        for (const Expr& x : order)
        {
            EquationPair e = equationFor(x, before, 0);
            // Each of these measurements is the only one of its variable.
            if (_c.percent(70))
                e.plain.weight = pick({"1", "2", "0.5", "4"});
            m.equations.push_back(e.plain);
            before.push_back(x);
        }
        for (unsigned i = 0; i < extra; ++i)
        {
            const Expr a = vars[_c.below(n)];
            const Expr b = vars[_c.below(n)];
            Equation e = plainEquation(a.text + " + " + coefficient() + "*" + b.text + " = " + rhs().text, comment());
            if (_c.percent(70))
                e.weight = _c.percent(70) ? std::string(pick({"1", "2", "0.5", "4", "0"}))
                                          : _inputs[_c.below(unsigned(_inputs.size()))];
            m.equations.push_back(e);
        }
        m.equations = shuffled(m.equations);
        for (unsigned j = 0; j < nConstraints; ++j)
        {
            // order[j] is this constraint's own; the others come after them.
            const Expr other = order[between(nConstraints, n - 1)];
            m.constraints.push_back(plainEquation(order[j].text + pick({" + ", " - "}) + coefficient() + "*" +
                                                      other.text + " = " + rhs().text,
                                                  comment()));
        }
        limits(m);
    }

    // One differential equation per state: a stable decay plus bounded
    // terms of the other states, in the derivative or the integral form.
    std::string differentialEquation(const Expr& x, const std::vector<Expr>& states)
    {
        std::string f = "-" + std::string(pick({"0.5", "1", "2"})) + "*" + x.text;
        const unsigned nTerms = states.size() > 1 ? between(0, 2) : 0;
        for (unsigned i = 0; i < nTerms; ++i)
            f += (_c.percent(60) ? " + " : " - ") + coupling(states).text;
        f += " + (" + rhs().text + ")";
        switch (_c.below(4))
        {
        case 0: return x.text + "' = " + f;
        case 1: return x.text + " = int(" + f + ")";
        case 2: return x.text + " = int(" + f + ")/" + pick({"2", "0.5"});
        default: return x.text + " = " + pick({"2", "0.5"}) + "*int(" + f + ")";
        }
    }

    void odeModel(RandomModel& m)
    {
        const std::vector<Expr> states = declareVariables(m, between(1, 4), {"x", "q", "w"});
        for (const Expr& x : states)
            m.differential.push_back(differentialEquation(x, states));
        // No signals in an ODE model: a limit group clamps a state.
        if (!_held.empty())
        {
            const std::string x = states[_c.below(unsigned(states.size()))].text;
            const Statement clamp =
                ifStatement(x + " > " + _bound, {assignment(x, "=", _bound), assignment(_held, "+=", "1")});
            m.limits.push_back({pick({"", "true"}), {clamp}});
        }
    }

    // States, algebraic variables fixed in a triangle that reads them, and
    // transfer functions whose inputs are such variables.
    void daeModel(RandomModel& m)
    {
        const std::vector<Expr> states = declareVariables(m, between(1, 3), {"x", "q"});
        for (const Expr& x : states)
            m.differential.push_back(differentialEquation(x, states));
        const std::vector<Expr> algebraic = declareVariables(m, between(0, 3), {"y", "a", "z"});
        std::vector<Expr> before = states;
        for (const Expr& y : algebraic)
        {
            const bool watched = !_held.empty() && _watched.empty() && _c.percent(60);
            const EquationPair e = watched ? heldEquation(y, before) : equationFor(y, before, 0);
            if (watched)
                _watched = y.text;
            m.equations.push_back(e.plain);
            before.push_back(y);
        }
        m.equations = shuffled(m.equations);
        const unsigned nTF = _c.percent(40) ? between(1, 2) : 0;
        for (unsigned i = 0; i < nTF; ++i)
        {
            const std::string output = name({"out", "yTF"});
            m.vars.push_back({output, "", _c.percent(20), ""});
            const std::string input = before[_c.below(unsigned(before.size()))].text;
            const std::string& p = _inputs[_c.below(unsigned(_inputs.size()))];
            // % is a positive coefficient.
            std::string tf = output + " / " + input + " = " +
                             pick({"1/(%*s + 1)", "%/(%*s + 1)", "(2*s + 1)/(s^2 + 3*s + 2)", "(s + 2)/(s + 1)",
                                   "(s^2 + 3*s + 1)/(s + 1)", "%^2/(s^2 + 2*%*s + %^2)", "(s + 1)/2"});
            for (std::size_t at; (at = tf.find('%')) != std::string::npos;)
                tf.replace(at, 1, "(1 + abs(" + p + "))");
            m.transferFunctions.push_back(tf);
        }
        limits(m);
    }

    void limits(RandomModel& m)
    {
        if (_held.empty())
            return;
        LimitGroup g {pick({"", "", "true", "false"}), {}};
        if (_c.percent(80))
        {
            if (!_watched.empty() && _c.percent(60))
            {
                Statement s = ifStatement(_watched + " > " + _bound, {assignment(_held, "=", "1")});
                s.thenSignal = pick({"TooHigh", "MedHigh", "Rounding", "Default"});
                s.compact = _c.percent(50);
                g.statements.push_back(s);
            }
            else
            {
                // The else branch signals on the first pass, the then branch
                // holds from the second on.
                Statement s = ifStatement(_held + " > 0", {resultAssignment(m)}, {assignment(_held, "=", "1")}, true);
                s.elseSignal = pick({"MedLow", "TooLow"});
                g.statements.push_back(s);
            }
        }
        if (_c.percent(50))
            g.statements.push_back(ifStatement(condition({}), {resultAssignment(m)}));
        if (g.statements.empty())
            g.statements.push_back(resultAssignment(m));
        m.limits.push_back(g);
    }

    Statement resultAssignment(RandomModel& m)
    {
        const std::string target = derived(m, _results);
        return assignment(target, "=", rhs().text, comment());
    }

    // Groups.

    void preProc(RandomModel& m)
    {
        if (!_held.empty() && _c.percent(70))
            m.preProc.push_back(assignment(_held, "=", "0"));
        // The targets were declared (and read by the equations) before.
        for (const std::string& target : _preProcTargets)
        {
            const std::string from = _inputs[_c.below(unsigned(_inputs.size()))];
            Statement s = assignment(target, "=", pick({"2*", "1 + ", ""}) + from);
            if (!_fixedGenerators.empty() && _c.percent(30))
                s.value = "rnd(" + _fixedGenerators[_c.below(unsigned(_fixedGenerators.size()))] + ")";
            if (_c.percent(25))
            {
                // PreProc runs before every step: a growing value would not stay moderate.
                const char* sign = _dynamic ? "=" : pick({"=", "+=", "*="});
                Statement branches = ifStatement(condition({}), {s}, {assignment(target, sign, moderate())}, true);
                branches.comment = comment();
                branches.compact = _c.percent(50);
                m.preProc.push_back(branches);
                continue;
            }
            if (_complex && _c.percent(30))
                s = assignment(target + pick({".real", ".imag"}), "=", moderate());
            m.preProc.push_back(s);
        }
    }

    std::string readBack(const RandomModel& m)
    {
        const Declaration& d = m.vars[_c.below(unsigned(m.vars.size()))];
        if (_complex && _c.percent(40))
            return std::string(pick({"real(", "imag(", "abs(", "conj("})) + d.name + ")";
        return _c.percent(70) ? d.name : d.name + " + " + _inputs[_c.below(unsigned(_inputs.size()))];
    }

    void postProc(RandomModel& m)
    {
        const unsigned n = between(0, 3);
        for (unsigned i = 0; i < n; ++i)
        {
            const std::string target = derived(m, _results);
            Statement s = assignment(target, "=", readBack(m), comment());
            if (_c.percent(30))
            {
                m.postProc.push_back(s);
                // ^= of a negative value stays real with a whole exponent.
                s = assignment(target, pick({"+=", "-=", "*=", "/=", "^="}), "2");
            }
            if (_c.percent(25))
            {
                const std::string note = comment();
                s = ifStatement(condition({}), {s}, {assignment(target, "=", readBack(m))}, _c.percent(70));
                s.comment = note;
                s.compact = _c.percent(50);
            }
            m.postProc.push_back(s);
        }
        // A value that compares with a negative operand.
        if (_c.percent(15))
            m.postProc.push_back(assignment(derived(m, _results), "=", negativeComparison(readBack(m))));
        // A variable changed after the solve (a dynamic model's next step
        // starts there).
        if (_c.percent(10))
            m.postProc.push_back(assignment(m.vars[_c.below(unsigned(m.vars.size()))].name, pick({"*=", "+="}), "0.5"));
        if (!_c.percent(40))
            return;
        // A statistic fed two values a step, and what it says.
        const std::string stat = name({"st", "stat"});
        m.statistics.push_back(stat);
        m.postProc.push_back(assignment(stat, "<<", readBack(m) + " << " + readBack(m), feedComment()));
        const std::string target = derived(m, _results);
        m.postProc.push_back(
            assignment(target, "=", std::string(pick({"avg", "smin", "smax", "var", "dev"})) + "(" + stat + ")"));
    }

    // A sub-model that the main model's equations read through the
    // parameters its PostProc sets.
    void subModel(RandomModel& m)
    {
        Generator sub(_c);
        sub._complex = _complex;
        sub._conj = _complex && _c.percent(50);
        sub._names = _names + 100;
        for (const std::string& p : _inputs)
            sub._inputs.push_back(std::string(1, mainMark) + p);
        // The initial problem of a dynamic model may read the time and the step.
        if (_dynamic)
            for (const char* p : {"t", "dT"})
                sub._inputs.push_back(std::string(1, mainMark) + p);
        RandomModel s;
        s.complex = _complex;
        s.conjugates = sub._conj;
        s.flags = m.flags;
        // Solved again before every step, at the time it starts from.
        s.alwaysOn = _dynamic && _c.percent(40);
        if (_c.percent(40))
            sub.inputs(s);
        for (unsigned i = between(0, 1); i > 0; --i)
            sub.derived(s, sub._preProcTargets);
        if (_c.percent(30))
            sub.limitSwitch(s);
        sub.staticModel(s, between(1, 3));
        // Its own precision and iteration limit, which a child model in XML
        // reads as the SubModel line gives them.
        if (_c.percent(50))
        {
            s.eps = pick({"1e-8", "1e-12", "1e-4"});
            s.maxIter = pick({60, 200});
        }
        sub.preProc(s);
        m.copiesParams = _c.percent(50);
        m.subModelName = name({"init", "sub"});
        const unsigned n = between(1, 2);
        for (unsigned i = 0; i < n; ++i)
        {
            const std::string target = derived(m, _subTargets, "0");
            s.postProc.push_back(assignment(std::string(1, mainMark) + target, "=", sub.readBack(s)));
        }
        m.subModels.push_back(s);
    }

    Choices& _c;
    bool _complex = false;
    bool _conj = false;
    bool _dynamic = false;
    bool _conditions = true; // equations may be if-then-else
    bool _linear = false;    // equations read their variables linearly
    unsigned _names = 0;
    std::vector<std::string> _inputs;         // parameters declared with values
    std::vector<std::string> _preProcTargets; // set before each solve
    std::vector<std::string> _subTargets;     // set by the sub-model
    std::vector<std::string> _results;        // set by PostProc and the limit groups
    std::vector<std::string> _fixedGenerators;
    std::string _held, _bound, _watched; // the limit group's switch, its bound and the variable it watches
};
} // namespace randommodel

inline RandomModel randomModel(Choices& choices) { return randommodel::Generator(choices).model(); }
} // namespace test
