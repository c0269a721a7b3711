// What an ODE or DAE model in XML that cannot be read leaves in the
// solver's error text: the message, the entry naming the failing ODEqs Eq,
// and the solver's own last line.
#include <XmlModelSupport.h>

namespace test
{
namespace
{
// The DAE factory is used as it is; its int argument is passed through by loadErrors and the other
// helpers.
constexpr Factory<double> dae = sc::createDblDAESolver;
// The ODE factory takes only the log, so the lambda drops the int argument and fits the same
// Factory<double> type as dae. ModelsAndDeclarations tells the two factories apart by comparing a
// case's factory with ode.
constexpr Factory<double> ode = [](sc::ILog* pLog, int) { return sc::createDblODESolver(pLog); };

// One model that must fail to load: a label for the failure message, the XML sections handed to
// xmlModel or loadErrors, and the error text the load must leave.
struct Case
{
    const char* what;
    std::string sections;
    // The expected text stops before the solver's closing "cannot read the data" line. Each test
    // appends that line, because it differs between the ODE and DAE solvers.
    std::string errors;
};

// x and y, with the equations given.
std::string xy(const std::string& odeqs, const std::string& more = "")
{
    // x starts at 1 and y has no start value. Parameter a is declared only so that cases can
    // misuse it as a state or a TF end. The text in more follows the closing ODEqs tag, for
    // example an NLEqs section for a DAE.
    return R"(<Vars><Var name="x" val="1"/><Var name="y"/></Vars><Params><Param name="a"/></Params><ODEqs>)" + odeqs +
           "</ODEqs>" + more;
}

// fx is pasted into the attribute unescaped, so any quote, '<' or '&' in it must already be
// written as an XML entity.
std::string eq(const std::string& fx) { return "<Eq fx=\"" + fx + "\"/>"; }

// Each case is loaded twice, once as type ODE and once as type DAE. Both loads must report the
// same message, differing only in the solver's closing line.
TEST(XmlDynamicModelErrors, DifferentialEquations)
{
    // 33 'v' characters plus the apostrophe make the 34 characters the case's label counts. The
    // expected message quotes the whole equation, name included.
    const std::string longName(33, 'v');
    // Most cases add y' = 1, so that y has an equation and only the intended fault is reported.
    // Eq# is the zero-based place of the failing Eq within ODEqs. For example, "neither form" puts
    // x = 2*y second, so the message ends with Eq#: 1.
    const Case cases[] = {
        {"int in a derivative", xy(eq("x' = int(y)") + eq("y' = 1")),
         "(0,ODEqs):Cannot combine integrate with differentiate in a single ODE. Error in ODE eq:x' = int(y)\n"
         "(0,ODEqs):Eq#: 0"},
        {"neither form", xy(eq("y' = 1") + eq("x = 2*y")),
         "(0,ODEqs):Missing ' or 'int' in ODE equation:x = 2*y\n(0,ODEqs):Eq#: 1"},
        {"empty integral", xy(eq("x = 2*int()") + eq("y' = 1")),
         "(0,ODEqs):Empty integration function in ODE equation:x = 2*int()\n(0,ODEqs):Eq#: 0"},
        {"two integrals", xy(eq("x = int(1) + int(2)") + eq("y' = 1")),
         "(0,ODEqs):More than one 'int' specified in ODE equation:x = int(1) + int(2)\n(0,ODEqs):Eq#: 0"},
        {"int not a factor", xy(eq("x = exp(int(1))") + eq("y' = 1")),
         "(0,ODEqs):The integration (int) function can only be multiplied or divided by time-invariant variables. "
         "Error in eq:x = exp(int(1))\n(0,ODEqs):Eq#: 0"},
        {"int times a state", xy(eq("y' = 1") + eq("x = y*int(1)")),
         "(0,ODEqs):Detected int (integrate) with time or state variables outside of 'int' function in ODE "
         "equation:x = y*int(1)\n(0,ODEqs):Eq#: 1"},
        {"int over the time", xy(eq("x = int(1)/t") + eq("y' = 1")),
         "(0,ODEqs):Detected int (integrate) with time or state variables outside of 'int' function in ODE "
         "equation:x = int(1)/t\n(0,ODEqs):Eq#: 0"},
        {"two equations for x", xy(eq("x' = 1") + eq("x = int(2)")),
         "(0,ODEqs):State variable already used!\n(0,ODEqs):Eq#: 1"},
        {"no fx", xy("<Eq/>" + eq("y' = 1")), "(0,ODEqs):Missing fx in ODE equation!\n(0,ODEqs):Eq#: 0"},
        {"no equation sign", xy(eq("y' = 1") + eq("-x")),
         "(0,ODEqs):Missing equation sign in ODE equation: -x\n(0,ODEqs):Eq#: 1"},
        {"no name", xy(eq(" ' = -x") + eq("y' = 1")),
         "(0,ODEqs):Missing state variable name in ODE equation:  ' = -x\n(0,ODEqs):Eq#: 0"},
        {"34-character name", xy(eq(longName + "' = 1") + eq("y' = 1")),
         "(0,ODEqs):Variable name in ODE equation too long. Eq=" + longName + "' = 1\n(0,ODEqs):Eq#: 0"},
        {"undeclared state", xy(eq("w' = 1") + eq("y' = 1")),
         "(0,ODEqs):Undeclared state variable:w, found in ODE equation:w' = 1\n(0,ODEqs):Eq#: 0"},
        {"parameter as state", xy(eq("y' = 1") + eq("a' = 1")),
         "(0,ODEqs):State variable cannot be declared as a parameter! Variable name=a in ODEeq=a' = 1\n"
         "(0,ODEqs):Eq#: 1"},
        {"empty right side", xy(eq("x' =  ") + eq("y' = 1")),
         "(0,ODEqs):Right hand side of ODE equation x' =   is empty\n(0,ODEqs):Eq#: 0"},
        {"second equation sign", xy(eq("x' = y = 1") + eq("y' = 1")),
         "(0,ODEqs):A second '=' in one equation [@SC.Double=], column 8: x' = y = 1\n(0,ODEqs):Eq#: 0"},
        {"unknown name", xy(eq("x' = q") + eq("y' = 1")),
         "(0,ODEqs):Unknown variable or parameter: q\n(0,ODEqs):Someting wrong in equation: x' = q\n"
         "(0,ODEqs):Eq#: 0"},
    };
    // Both kinds read their equations alike; the DAE model makes y algebraic
    // where an equation for it fails to be one.
    for (const Case& c : cases)
    {
        // The ODE solver's closing line names the ODESolver and is logged under ReadModel.
        EXPECT_EQ(loadErrors(ode, xmlModel(R"(type="ODE")", c.sections)),
                  c.errors + "\n(0,ReadModel):ODESolver cannot read the data..")
            << c.what;
        // The DAE solver closes under Other with a shorter line, so the expected text differs from
        // the ODE's only there.
        EXPECT_EQ(loadErrors(dae, xmlModel(R"(type="DAE")", c.sections)),
                  c.errors + "\n(0,Other):Cannot read the data..")
            << c.what;
    }
}

// Every case here is a DAE model, because only the DAE type is given TFs here. Each expected text
// ends with the DAE solver's own closing line.
TEST(XmlDynamicModelErrors, TransferFunctions)
{
    // y and u = 1, with the TFs given.
    auto tfs = [](const std::string& eqs) {
        // u is fixed to 1 by an NLEqs equation and a is a parameter of value 2. The TF Eqs go
        // last. The newline and indentation inside the raw string fall between elements, not
        // inside an attribute.
        return xmlModel(R"(type="DAE")", R"(<Vars><Var name="y"/><Var name="u"/></Vars>
            <Params><Param name="a" val="2"/></Params><NLEqs><Eq fx="u = 1"/></NLEqs><TFs>)" +
                                             eqs + "</TFs>");
    };
    // This suffix is shared by the three "Missing ..." messages below that name the form y/=f(s).
    const std::string form = " TF must be in form y/=f(s)";
    // A product that expands to more terms than a transfer function may spend.
    std::string product = "1/((s+1)";
    // The loop runs for k = 1 to 1499, adding 1499 factors to the one already opened. The
    // denominator is therefore (s+1) multiplied 1500 times, and the expected message quotes this
    // whole string.
    for (int k = 1; k < 1500; ++k)
        product += "*(s+1)";
    // This closes the bracket opened right after "1/", so the fraction is bracket-balanced. The
    // failure then comes from the product's size, not from a bracket mismatch.
    product += ")";
    // The number appended after "column " is the 1-based place of the varying name in fx. In y/u =
    // 1/(u*s+1) the u inside the bracket is character 10. In y/u = a/(s + t) the t is character
    // 14.
    const std::string varies = ", which changes from step to step (a variable, or the time t); coefficients are "
                               "numbers, parameters and expressions of them [@SC.TFCoefficientVaries], column ";
    // The last two cases count equations against variables, and those messages carry no Eq# entry.
    // In "an improper fraction", 4 equations stand for y, u and w. Both w equations can determine
    // only w, so the message names Eq# 1 and Eq# 2 of NLEqs.
    const Case cases[] = {
        {"coefficient reads the input", tfs(eq("y/u = 1/(u*s+1)")),
         "(0,TFs):A coefficient of the transfer function reads u" + varies + "10: y/u = 1/(u*s+1)\n(0,TFs):Eq#: 0"},
        {"coefficient reads the time", tfs(eq("y/u = a/(s + t)")),
         "(0,TFs):A coefficient of the transfer function reads t" + varies + "14: y/u = a/(s + t)\n(0,TFs):Eq#: 0"},
        {"division right of =", tfs(eq("y = 1/(s+1)")),
         "(0,TFs):Missing division sign '/' in left part of TF Equation!" + form + "\n(0,TFs):Eq#: 0"},
        {"no fx", tfs("<Eq/>"), "(0,TFs):Missing fx in TF Equation!\n(0,TFs):Eq#: 0"},
        {"no =", tfs(eq("y/u 1/(s+1)")),
         "(0,TFs):Missing equaity sign '=' in fx part of TF Equation!" + form + "\n(0,TFs):Eq#: 0"},
        {"no /", tfs(eq("y = s")),
         "(0,TFs):Missing division sign '/' in fx part of TF Equation!" + form + "\n(0,TFs):Eq#: 0"},
        {"open bracket", tfs(eq("y/u = 1/(s+1")),
         "(0,TFs):Brackets mismatch\n(0,TFs):Something wrong with TF expression: y/u = 1/(s+1\n(0,TFs):Eq#: 0"},
        {"no s", tfs(eq("y/u = 5/2")), "(0,TFs):Badly formatted transfer function: y/u = 5/2\n(0,TFs):Eq#: 0"},
        // As in model text, y / u = s is written y / u = s/1.
        {"a fraction of one token", tfs(eq("y/u = 5")),
         "(0,TFs):A transfer function is written y / u = numerator / denominator [@SC.TFsWrongFormat]: y/u = "
         "5\n(0,TFs):Eq#: 0"},
        {"undeclared coefficient", tfs(eq("y/u = 1/(w*s+1)")),
         "(0,TFs):Badly formatted transfer function: y/u = 1/(w*s+1)\n(0,TFs):Eq#: 0"},
        {"undeclared in a function", tfs(eq("y/u = exp(w)/(s+1)")),
         "(0,TFs):Badly formatted transfer function: y/u = exp(w)/(s+1)\n(0,TFs):Eq#: 0"},
        {"undeclared output", tfs(eq("w/u = 1/(s+1)")),
         "(0,TFs):TF output 'w' was not declared! It must be declared as a variable!\n(0,TFs):Eq#: 0"},
        {"parameter output", tfs(eq("a / u = 1/(s+1)")),
         "(0,TFs):TF output 'a' was declared as a parameter! It must be declared as a variable!\n(0,TFs):Eq#: 0"},
        {"parameter input", tfs(eq("y/a = 1/(s+1)")),
         "(0,TFs):TF input 'a' was not declared! It must be declared as a variable!\n(0,TFs):Eq#: 0"},
        {"output twice",
         xmlModel(R"(type="DAE")", R"(<Vars><Var name="y"/><Var name="u"/></Vars><TFs>)" + eq("y/u = 1/(s+1)") +
                                       eq("y/u = 2/(s+1)") + "</TFs>"),
         "(0,TFs):TF output 'y' is the output of an earlier TF!\n(0,TFs):Eq#: 1"},
        {"too many products", tfs(eq("y/u = " + product)),
         "(0,TFs):TF with output=y, input=u, and tf=" + product + " is not formatted properly!\n(0,TFs):Eq#: 0"},
        // One transfer function and three NLEqs for three variables: the
        // improper fraction's states, stages and quotient variable y#div
        // are not counted.
        {"an improper fraction and an equation too many",
         xmlModel(R"(type="DAE" method="RK4")", R"(<Vars><Var name="y"/><Var name="u"/><Var name="w"/></Vars><TFs>)" +
                                                    eq("y/u = (s^2+1)/(s+1)") + "</TFs><NLEqs>" + eq("u = 1") +
                                                    eq("w = 1") + eq("w = 2") + "</NLEqs>"),
         "(0,Other):Number of unknows and number of equations do not match: 4 equations (ODEqs, NLEqs and TFs "
         "together) for 3 variables\n(0,Other):The equations Eq# 1 of NLEqs and Eq# 2 of NLEqs can determine no "
         "variable but w, which fewer equations determine: remove the equations too many, or declare as a Var a "
         "parameter they should determine [@CS.EqsOverdetermined]"},
        // u = 1 and two transfer functions for y and u.
        {"an equation too many", tfs(eq("y/u = 1/(s+1)") + eq("u/y = 1/s")),
         "(0,Other):Number of unknows and number of equations do not match: 3 equations (ODEqs, NLEqs and TFs "
         "together) for 2 variables\n(0,Other):The equations Eq# 1 of TFs and Eq# 0 of NLEqs can determine no "
         "variable but u, which fewer equations determine: remove the equations too many, or declare as a Var a "
         "parameter they should determine [@CS.EqsOverdetermined]"},
    };
    // Every TF case uses the DAE factory, so one closing line serves all of them.
    for (const Case& c : cases)
        EXPECT_EQ(loadErrors(dae, c.sections), c.errors + "\n(0,Other):Cannot read the data..") << c.what;
}

// Here each case carries its own factory, because some cases hand a document of one model type to
// the other solver. That load must name the solver factory that reads it. The statistic named t is
// refused because t is taken as a parameter, as its message states.
TEST(XmlDynamicModelErrors, ModelsAndDeclarations)
{
    // The same closing lines as in DifferentialEquations, kept apart so that the loop below can
    // pick one per case.
    const std::string odeReadFailed = "\n(0,ReadModel):ODESolver cannot read the data..";
    const std::string daeReadFailed = "\n(0,Other):Cannot read the data..";
    // A case's factory decides both which solver loads it and which closing line the expected text
    // gets. For example, "an equation short" appears for both kinds: ODE counts differential
    // equations, while DAE counts ODEqs, NLEqs and TFs together.
    const std::pair<Factory<double>, Case> cases[] = {
        {ode,
         {"NR given to the ODE solver", xmlModel(R"(type="NR")", ""),
          "(0,Other):Model type is not ODE. The document is a real NR model: read it with a solver made by "
          "sc::createDblNRSolver [MS.OtherModelKind]"}},
        {dae,
         {"ODE given to the DAE solver", xmlModel(R"(type="ODE")", ""),
          "(0,Other):Model type is not DAE. The document is a real ODE model: read it with a solver made by "
          "sc::createDblODESolver [MS.OtherModelKind]"}},
        {ode,
         {"an equation short", xmlModel(R"(type="ODE")", xy(eq("x' = 1"))),
          "(0,Other):Number of unknows and number of equations do not match: 1 differential equations for 2 "
          "variables\n(0,Other):No equation determines y: write an equation for each such variable, or declare as a "
          "Param one "
          "whose value is given [@CS.VarsWithoutEquation]"}},
        {dae,
         {"an equation short", xmlModel(R"(type="DAE")", xy(eq("x' = 1"))),
          "(0,Other):Number of unknows and number of equations do not match: 1 equations (ODEqs, NLEqs and TFs "
          "together) for 2 variables\n(0,Other):No equation determines y: write an equation for each such variable, or "
          "declare as a Param one "
          "whose value is given [@CS.VarsWithoutEquation]"}},
        // The counts are the author's, not the stage variables' (2 for x).
        {dae,
         {"an equation short with stages", xmlModel(R"(type="DAE" method="RK4")", xy(eq("x' = 1"))),
          "(0,Other):Number of unknows and number of equations do not match: 1 equations (ODEqs, NLEqs and TFs "
          "together) for 2 variables\n(0,Other):No equation determines y: write an equation for each such variable, or "
          "declare as a Param one "
          "whose value is given [@CS.VarsWithoutEquation]"}},
        {dae,
         {"empty ODEqs", xmlModel(R"(type="DAE")", xy("", "<NLEqs>" + eq("x = 1") + eq("y = 1") + "</NLEqs>")),
          "(0,Other):Missing both ODE and TF equaitons in DAE model!"}},
        {dae,
         {"no declared state", xmlModel(R"(type="DAE")", xy(eq("w' = 1"))),
          "(0,Other):DAE Solver requires either one ODE or TF!"}},
        {dae,
         {"a stage variable as state", xmlModel(R"(type="DAE" method="RK4")", xy(eq("x' = 1") + eq("x#k1' = 1"))),
          "(0,ODEqs):Undeclared state variable:x#k1, found in ODE equation:x#k1' = 1\n(0,ODEqs):Eq#: 1"}},
        {dae,
         {"statistic named as the time",
          xmlModel(R"(type="DAE")", R"(<Stats name="t"/>)" + xy(eq("x' = 1")) + "<NLEqs>" + eq("y = 1") + "</NLEqs>"),
          "(0,Stats):Stats name t on pos 0 is the name of a parameter!"}},
        {ode,
         {"parameter without name",
          xmlModel(R"(type="ODE")", R"(<Vars><Var name="x"/></Vars><Params><Param val="1"/></Params>)"),
          "(0,Params):Empty name\n(0,Params):Par#: 0"}},
        // The time and its step are parameters the solver sets; a static
        // model may name a variable t (XmlNRModel).
        {ode,
         {"the time as a variable",
          xmlModel(R"(type="ODE")",
                   R"(<Vars><Var name="x"/><Var name="t"/></Vars><ODEqs>)" + eq("x' = 1") + eq("t' = 1") + "</ODEqs>"),
          "(0,Vars):The name t belongs to the DAE or ODE model itself: t is its time and dT its time step, "
          "parameters that the solver sets [@ML.TimeNameInVars]\n(0,Vars):Var#: 1"}},
        {dae,
         {"the time step as a variable",
          xmlModel(R"(type="DAE")", R"(<Vars><Var name="dT"/><Var name="x"/></Vars><ODEqs>)" + eq("x' = 1") +
                                        "</ODEqs><NLEqs>" + eq("dT = 5") + "</NLEqs>"),
          "(0,Vars):The name dT belongs to the DAE or ODE model itself: t is its time and dT its time step, "
          "parameters that the solver sets [@ML.TimeNameInVars]\n(0,Vars):Var#: 0"}},
        {ode,
         {"t declared twice",
          xmlModel(R"(type="ODE")",
                   R"(<Vars><Var name="x"/></Vars><Params><Param name="t"/><Param name="t"/></Params>)"),
          "(0,Params):Parameter declared twice: t\n(0,Params):Par#: 1"}},
    };
    // The factory is compared with ode, so every case whose factory is not ode expects the DAE
    // closing line.
    for (const auto& [factory, c] : cases)
        EXPECT_EQ(loadErrors(factory, c.sections), c.errors + (factory == ode ? odeReadFailed : daeReadFailed))
            << c.what;
}

// The same limit section is refused by the ODE solver and accepted by the DAE solver.
TEST(XmlDynamicModelErrors, AnODEModelsLimitRaisesNoSignal)
{
    // x rises by x' = 1 and has no start value. The limit clamps x to 2 once it exceeds 2 and
    // raises the signal TooHigh. A raw '>' is legal inside an XML attribute value, so the
    // condition is not escaped.
    const std::string limit =
        R"(<Vars><Var name="x"/></Vars><ODEqs><Eq fx="x' = 1"/></ODEqs><Limits><Group><Eq cond="x > 2">)"
        R"(<Then fx="x = 2" signal="TooHigh"/></Eq></Group></Limits>)";
    // The ODE solver rejects the signal when it reads the limit. The entry names group 0 and Eq 0,
    // and the text closes with the ODE solver's ReadModel line.
    EXPECT_EQ(loadErrors(ode, xmlModel(R"(type="ODE")", limit)),
              "(0,Limits):A limit of an ODE model raises no signal: its step is never solved again (remove the "
              "signal, or make the model a DAE). Condition: x > 2\n(0,Limits):Group#: 0; Eq#: 0\n(0,ReadModel):"
              "ODESolver cannot read the data..");
    // Under type DAE the identical sections load through Road::Text. Only the load is checked,
    // with no step taken, so the signal is accepted rather than exercised.
    XmlSolver<double> implicitSteps(dae, xmlModel(R"(type="DAE")", limit), Road::Text);
    EXPECT_TRUE(implicitSteps.ok) << implicitSteps.errors();
}
} // namespace
} // namespace test
