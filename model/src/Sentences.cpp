// One sentence per key, in lower case without a final stop: the console
// logger prints "line 8, column 12: " before it and the key after it. A
// sentence names what the user wrote (a name, a count), never the engine's
// workings. Each "@" takes the next text the log site passes; a sentence has
// a "@" only where every site of its key passes that text, and a sentence of
// a key logged without texts may show "@main" as the user writes it.
#include "Sentences.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace msg
{
namespace
{
// Pairs a log key with its English sentence. The key is a string_view so that it can be compared
// inside constant expressions, both by the compile-time sort and by the run-time binary search.
// The sentence stays a plain character pointer, which englishSentence hands back unchanged.
struct Entry
{
    // Compared byte by byte by string_view's operator<, so order follows char values. '@' (0x40)
    // sorts before the capital letters, so every "@..." key comes before the "MS." and "SC." keys.
    // A look-up must pass the key exactly as logged, with its prefix and case.
    std::string_view key;
    // In every table entry this points at a string literal, so the pointer englishSentence returns
    // stays valid for the whole program and must not be freed. It is null only in the look-up
    // probe, whose sentence is never read.
    const char* sentence;
};

// Keys that the libraries log today.
constexpr Entry s_logged[] = {
    // Header and declarations of the model text
    {"@ML.NoVocabulary", "the vocabulary of the model language is not filled: call sc::reserveNamings, "
                         "sc::setDefaultDataForAllNamings and sc::setDefaultDataForNaming before the first load"},
    {"@ML.HeaderIncorrectOrMissing", "the model text must begin with a header: a line 'Header:', settings and 'end'"},
    {"@ML.HeaderTokError", "the header holds text that cannot be read"},
    {"@ML.HeaderFirstTokenErr", "the model text must begin with 'Header:'"},
    {"@ML.HeaderWithout:", "'Header' must be followed by ':'"},
    {"@ML.HeaderTokenAfter:", "only a comment may follow 'Header:' on its line"},
    {"@ML.HeaderEndAfter", "only a comment may follow the 'end' of the header"},
    {"@ML.HeaderParamUnknown",
     "unknown header setting; the header knows maxIter, startTime, dTime, endTime, report, maxReps, outToTxt, "
     "txtFile, newTab, drawPlots and threads"},
    {"@ML.HeaderThreadsRange", "the setting threads takes a whole number of threads from 1 to 1024"},
    {"@ML.HeaderDTimeNotPositive",
     "the time step dTime must be positive; the value is ignored and the step stays as it was (0.001 by default)"},
    {"@ML.HeaderNotFinite", "the value of the header setting @ is not a finite number"},
    {"@ML.HeaderParamTwice", "the header setting @ is given a second time; this value replaces the one before"},
    {"@ML.HeaderParamExp=", "a header setting must be followed by '='"},
    {"@ML.HeaderReportExp",
     "a word is a value of the setting report alone (Solved or All); a switch takes true or false"},
    {"@ML.HeaderWrong=Pos", "'=' must follow the name of a header setting"},
    {"@ML.HeaderWrongConstPos", "a value stands where the name of a header setting is expected"},
    {"@ML.HeaderWrongParamType",
     "the value does not suit the header setting: a number for a number, true or false for a switch, a string for "
     "txtFile"},
    {"@ML.HeaderUnknownParamType", "this has no meaning in the header and is skipped"},
    {"@ML.HeaderParamIncomplete", "the header setting has no value before the end of the line"},
    {"@ML.DecimalComma", "a decimal number is written with a point, as 1.5, not with a comma"},
    {"@ML.LeadingPoint", "a number begins with a digit: write 0.5, not .5"},
    {"@ML.LoneCarriageReturns",
     "the lines of this file end in a carriage return alone (the old Mac OS form), which ends no line of a model "
     "file: convert the carriage returns to line feeds, for example with tr '\\r' '\\n' < old.txt > new.txt"},
    {"@ML.WideEncoding", "the text is saved in @, not in UTF-8: convert it, for example with iconv -f @ -t UTF-8 "
                         "old.txt > new.txt"},
    {"@ML.UnexpectedToken", "'@' cannot be read here"},
    {"@ML.WrongModelPos", "a second Model line: a model text holds one main model"},
    {"@ML.WrongSubModelPos", "the SubModel line must be the second model line, inside the main model"},
    {"@ML.VarDDVars", "the variable @ is declared twice"},
    {"@ML.ParDDInPars", "the parameter @ is declared twice"},
    {"@ML.ParDDInVars", "the parameter @ has the name of a variable"},
    {"@ML.DistDDInPars", "the random generator or statistic @ has the name of a parameter"},
    {"@ML.DistDDInVars", "the random generator or statistic @ has the name of a variable"},
    {"@ML.DistDDInDists", "the name @ is declared twice among the random generators and statistics"},
    {"@ML.SubVarDDSubVars", "the sub-model variable @ is declared twice"},
    {"@ML.SubParDDSubVars", "the sub-model parameter @ has the name of a sub-model variable"},
    {"@ML.SubParDDSubPars", "the sub-model parameter @ is declared twice"},
    {"@ML.SubParDDInPars", "the sub-model parameter @ has the name of a main-model parameter"},
    {"@ML.SubVarDDInCopiedPars", "the sub-model variable @ has the name of a main-model parameter that copyPars "
                                 "shares with the sub-model, which it would hide: rename the variable, or copy fewer "
                                 "parameters"},
    {"@ML.TimeNameInVars", "the name @ belongs to the DAE or ODE model itself: t is its time and dT its time step, "
                           "parameters that the solver sets; give the variable another name"},
    {"@ML.NameIsReserved", "the name @ is a word of the model language (a function, constant, group name or reserved "
                           "word) and cannot be declared"},
    {"@ML.NameNotOneWord", "the name @ is not one word: a name holds letters, digits and '_', and does not begin "
                           "with a digit"},
    {"@ML.NameIsPreviousValue", "the name @ has the form of a previous value: in a DAE model the solver adds the "
                                "parameter x@_ for each state x, the value x had at the previous time point, which a "
                                "declared symbol of that name would hide; give the symbol another name"},
    {"@ML.NameIsStageValue",
     "the name @ has the form of a stage value: the methods RK4 and RK6 add the variables x#k1, "
     "x#k2 (and x#k3) for each state x, which a declared symbol of such a name would hide; give "
     "the symbol another name"},
    {"@ML.NameIsPolynomialPart", "the name @ has the form of a polynomial part: for an improper transfer function of y "
                                 "the solver adds the variable y#div, which a declared symbol of that name would hide; "
                                 "give the symbol another name"},
    {"@SC.EmpryParamName", "a main-model parameter without a name cannot be copied into the sub-model"},
    // The body of the model text
    {"@ML.GroupRepeated", "this group appears a second time; each group appears once in a model"},
    {"@ML.NotAGroupName", "this line reads as a group heading, but its word is no group name; the nearest is @"},
    {"@ML.XmlGroupName", "this heading names its group as a model written as XML does; model text names it @"},
    {"@ML.WrongCurrentGroup", "this line stands outside every group; put it into a group such as Vars or NLEs"},
    {"@ML.UnknownLbl", "the name @ is not declared"},
    {"@ML.UnknownLblSM", "the name @ is not declared in the sub-model"},
    {"@ML.MainNameInSubModel",
     "the name @ is not declared in the sub-model; the main model declares it, and a sub-model reads it as @main.@"},
    {"@ML.DeclaredBelow", "the name @ is declared below, after the groups of equations, where no name is declared: "
                          "declarations come first; move that group up, above the first group of equations or "
                          "assignments"},
    {"@ML.DeclarationsAfterEquations",
     "declarations come first: Vars, Params, Distribs and Stats stand above the groups of equations and "
     "assignments, and a name declared after them is never declared; move this group's lines up, into the "
     "declaration groups there"},
    {"@ML.DeclarationsAfterSubModel",
     "the main model's declarations come first, above its SubModel, and a name declared after the sub-model is never "
     "declared; move this group above the SubModel line"},
    {"@ML.ThenInIf", "an if takes no then: its condition ends the line, and the branch begins on the next line"},
    {"@ML.DerivativeAsRatio", "a derivative is written with an apostrophe: write @' = ... for d@/dt"},
    {"@ML.MainRefInMainModel", "@main refers to the main model from a sub-model; the main model cannot use it"},
    {"@ML.NoDotAfterBase", "@main must be followed by '.' and the name of a main-model variable or parameter"},
    {"@ML.UnknownLblBase", "the main model has no variable or parameter of this name"},
    {"@ML.MainRefInDeclaration",
     "a declaration names a symbol of its own model; the main model's symbols are read and set with @main. in "
     "the sub-model's other groups"},
    {"@ML.ConsecCase", "the case condition before is still open; end it with '->'"},
    {"@ML.;InCaseCond", "a case condition ends with '->', not with ';'"},
    {"@ML.=InCond", "'=' in a condition; a condition compares with '=='"},
    {"@ML.=>InCond", "'=>' and '=<' are no operators: greater or equal is written '>=', less or equal '<='"},
    {"@ML.OperatorOutOfPlace",
     "the operator @ has no meaning inside an expression: << feeds a statistic (st << x), -> ends the condition of a "
     "case (case x < 0 -> y = 0; an if's branch begins on the next line), >> and <- are no operators, and a "
     "comparison is written <, <=, > or >=, as x < -1"},
    {"@ML.SemiColNoExpr", "the expression before ';' holds attributes and nothing else"},
    {"@ML.EmptyExpression", "this line holds attributes and no expression"},
    {"@ML.ExprAfterEnd", "'end' must stand alone on its line; only a comment may follow it"},
    {"@ML.ExprAfterHeading", "a group heading stands alone on its line, with its attributes and a comment at most; "
                             "begin the first line of the group below it"},
    {"@ML.ModelAttribsInBrackets",
     "the attributes of a Model or SubModel line stand in brackets after its word: Model [type = NL]"},
    {"@ML.DerivativeOutsideODEs",
     "a derivative (x') is written only at the start of a line of ODEs, in a model of type DAE or ODE"},
    {"@ML.NLEsInODE",
     "an ODE model takes no algebraic equations (NLEs): make it type = DAE, which solves its NLEs beside its ODEs"},
    {"@ML.ODEsInStaticModel",
     "a model of type NL or WLS has no differential equations: ODEs belong to a model of type DAE or ODE"},
    {"@ML.NLEsInWLS", "a model of type WLS takes no NLEs: an equation that must hold exactly is a constraint (ECs), "
                      "one that is measured a measurement (WLSEs)"},
    {"@ML.WLSEsOutsideWLS", "measurements (WLSEs) and constraints (ECs) are read only by a measurement model (type = "
                            "WLS): the equations of a model of type NL or DAE belong in NLEs"},
    {"@ML.TFsOutsideDAE", "transfer functions (TFs) are read only by a model of type DAE, which solves them beside its "
                          "ODEs and NLEs: make it type = DAE"},
    {"@ML.PDEsNotRead", "the group PDEs is reserved: no model type reads it, so its lines would never be solved"},
    {"@ML.PlotsInSubModel", "plots are read from the main model only: move the Plots group there, and hand it the "
                            "sub-model's values with @main.name = expression"},
    {"@ML.BlockNotClosed", "the block that begins here has no 'end' of its own"},
    {"@ML.ModelNotClosed", "the text ends before the 'end' of the model that begins here: it may be cut short"},
    {"@ML.AttribStartGr", "'[' stands outside every group; attributes belong to a line of a group"},
    {"@ML.AttribEndGr", "']' stands outside every group; attributes belong to a line of a group"},
    {"@ML.ConsAttribStartToken", "a second '[' in one expression; an expression has one list of attributes"},
    {"@ML.ConsAttribEndToken", "a second ']' in one expression; an expression has one list of attributes"},
    {"@ML.AttribStartEndMismatch", "the attribute list opened with '[' is not closed with ']'"},
    {"@ML.ExpectedAttName", "the name of an attribute is expected here"},
    {"@ML.AttribValueNotSingle", "an attribute takes a single value, not an expression: @"},
    {"@ML.AttribValueKind", "this value is not of the kind its attribute takes: @"},
    {"@ML.UnknownAttName", "this attribute is not known here"},
    {"@ML.Expected=InAttDef", "the name of an attribute must be followed by '='"},
    {"@ML.MissDomainEn", "the model's domain must be a name, such as cmplx"},
    {"@ML.MissModelTypeEn", "the model's type must be a name: NL, WLS, ODE or DAE"},
    {"@ML.WrongModelType", "unknown model type; the type is NL, WLS, ODE or DAE"},
    {"@ML.WrongDomain", "unknown domain; the domain is real or cmplx"},
    {"@ML.SubModelDomain",
     "a sub-model is solved in the domain of its main model (@): write that domain here, or leave domain out"},
    {"@ML.SubModelWithoutVars",
     "this sub-model declares no variables (its Vars group is missing or empty), so it would never be solved; "
     "give it its variables or remove it"},
    {"@ML.SubModelAfterGroups",
     "the SubModel stands after a group of the main model's expressions, where its names would never be "
     "declared; write it after the main model's declaration groups and before its other groups"},
    {"@ML.WrongMethodType", "the model's method must be a name"},
    {"@ML.WrongEpsType", "the model's eps must be a number"},
    {"@ML.NegativeEpsUseDefault", "eps is not positive; 1e-6 is used instead"},
    {"@ML.EpsMetAtStart",
     "eps is 1 or more: the start values may meet it already, and a solve then ends with OK before any iteration"},
    {"@ML.MaxIterNegative", "the iteration limit (maxIter) cannot be negative"},
    {"@ML.WrongModelNameType", "the model's name must be a string in double quotes"},
    // Block structure of the groups
    {"@CE.NoTokensCountExpr", "an empty line in a group"},
    {"@CE.MainRefInMainModel", "a line of the main model begins with @main; only a sub-model refers to the main model"},
    {"@CE.RepeatOnlyInRepeatsGroup", "repeat belongs in the group Repeats"},
    {"@CE.OutOfModel", "this 'end' closes no block"},
    {"@CE.NoTokensInExpr", "an empty line in a block"},
    {"@CE.ElseWoEnd", "else without its if"},
    {"@CE.RepeatWrongPos", "repeat belongs in the group Repeats"},
    {"@CE.EqStartWReservedKW", "this line begins with a keyword that cannot begin a line here"},
    {"@CE.CaseAfterDefault", "a case after the default case; the default case comes last"},
    {"@CE.DblDefaultInCase", "a second default case in one switch"},
    // Variables, parameters and their initial values
    {"@SC.NoVarsDeclared", "the model declares no variables"},
    {"@SC.AssignWith0Tokens", "an empty declaration"},
    {"@SC.AssignWith2Tokens", "a declaration needs a name, '=' and an initial value"},
    {"@SC.WrongType", "a parameter declared among the variables or a variable among the parameters"},
    {"@SC.Mising=InAssign", "the declared name must be followed by '='"},
    {"@SC.=InStartValue", "a second '=' in a declaration; a start value is one expression"},
    {"@SC.InitValErr", "the initial value cannot be computed"},
    {"@SC.InitValNotFinite", "the value of @ is not a finite number: a division by zero, a function outside its domain "
                             "or a number beyond 1.8e308"},
    {"@ET.ErrInitValueExp", "the initial value cannot be read as an expression"},
    {"@SC.EmptyInitExpr", "the initial value is missing"},
    {"@SC.StartValueCycle", "start values read one another in a cycle (@), so none of them can be computed first: "
                            "give one of them a value that reads none of the others"},
    // Equations
    {"@CS.NoVarsInModel", "the model declares no variables"},
    {"@CS.#Vars!=#Eqs", "@ equations for @ variables"},
    {"@CS.VarsWithoutEquation", "no equation determines @: write an equation for each such variable, or declare as "
                                "a parameter one whose value is given"},
    {"@CS.ConjugatesWithoutEquation",
     "with conjugate variables (conj = true, the default) each variable z is two unknowns, z and #z, and no equation "
     "determines @: write the conjugates of the equations that fix @ (conj(z) for z, z for conj(z), a - bi for "
     "a + bi), or write Vars [conj = false] when no equation uses conj"},
    {"@CS.VarsUnderdetermined", "no equation but those of @ can determine the variables @, and these equations "
                                "are too few: write the missing equation, or declare as a parameter a variable whose "
                                "value is given"},
    {"@CS.EqsWithoutVariable", "the equations of @ read no variable, so they determine none: remove them, or "
                               "declare as a variable what they should determine"},
    {"@CS.EqsOverdetermined",
     "the equations of @ can determine no variable but @, which fewer equations determine: remove the equations "
     "too many, or declare as a variable a parameter they should determine"},
    {"@CS.NLEsError", "this equation cannot be compiled"},
    {"@SC.CannotMakeExpressionTree", "this equation cannot be read as an expression"},
    {"@SC.UnexpectedExpressionType", "this line is not an equation: an equation is an expression, an if or a switch"},
    {"@SC.SymbolicJacobian", "the derivatives of this equation cannot be formed"},
    {"@ET.ErrDifEqua", "this equation cannot be differentiated"},
    {"@ET.ErrDifIfThen", "this if equation cannot be differentiated"},
    {"@ET.ErrDiffSwitch", "this switch equation cannot be differentiated"},
    {"@SC.CannotMakeIFExpression", "the condition of this if cannot be read"},
    {"@SC.IncompleteIF", "the if has no lines after it"},
    {"@SC.IfInUnsupportedGroup", "an if equation belongs in the group NLEs"},
    {"@SC.IncompleteIfElse", "an if equation needs an else branch and 'end'"},
    {"@SC.IfBranchTwoExprs", "a branch of an if equation holds one expression, and this is a second one"},
    {"@SC.IfNestedTooDeep", "if, switch or group blocks are nested more than 1000 levels deep"},
    {"@SC.CannotMakeExpression", "this expression cannot be read"},
    {"@SC.SwitchWoCases", "the switch has no case"},
    {"@SC.SwitchWoDef", "a switch among equations needs a default case"},
    {"@SC.CaseCondExpr", "the condition of this case cannot be read"},
    {"@SC.CaseExprErr", "the expression of this case cannot be read"},
    // Lexing an expression
    {"@SC.BadExpression", "the expression is empty"},
    {"@SC.WrongExprType", "this keyword cannot begin an expression"},
    {"@SC.TwoConsOperands", "the expression cannot be read: an operator or an operand is missing"},
    {"@SC.VarOutOfIndex", "this variable does not belong to the model of this line"},
    {"@SC.UnexpectedToken", "this cannot be used in an expression"},
    {"@SC.UnkownSymbol", "an undeclared name in the expression"},
    {"@SC.OperatorAfter=", "an operator stands right before '='"},
    {"@SC.Double=", "a second '=' in one equation"},
    {"@SC.AssignSignInEquation",
     "+=, -=, *=, /= and ^= assign, in the groups of assignments (ReInit, PreProc, IterPostP, BasePostP, PostProc, "
     "Limits, Repeats); an equation is written with '=', as x = 2"},
    {"@SC.EqEndsWith=", "the equation ends with '=' and has no right side"},
    {"@SC.MissingColor", "':' may only end an expression"},
    {"@SC.Missing(AfterFnName", "a function name must be followed by '('"},
    {"@SC.NestedConjNotAllowed", "conj cannot stand inside the argument of another conj"},
    // Expression trees
    {"@ET.sAfterOprnd", "the Laplace variable s follows an operand without an operator between them"},
    {"@ET.ConstAfterOperand", "the number @ follows an operand without an operator between them"},
    {"@ET.LabelAfterOperand", "@ follows an operand without an operator between them"},
    {"@ET.(_AfterOperand", "'(' follows an operand without an operator between them"},
    {"@ET.FnAfterOperand", "a function follows an operand without an operator between them"},
    {"@ET.)_AfterOper", "')' follows an operator or '(' where an operand is expected"},
    {"@ET.FnNeeds_)", "the parenthesis opened here is not closed"},
    {"@ET.FnParamMising", "a function argument is missing"},
    {"@ET.UnexpTokenID", "this cannot be used here"},
    {"@ET.OperAfterUnOp", "the operator @ follows 'not', which needs an operand"},
    {"@ET.OperAfterOper", "the operator @ stands where an operand is expected"},
    {"@ET.PowerIsCaret", "'**' is no operator: a power is written with '^', as x^4"},
    {"@ET.FnNotPrpFormatted", "@ must be followed by its arguments in parentheses"},
    {"@ET.FnNeeds_(", "@ must be followed by '('"},
    {"@ET.FnNotPrpFmt", "@ takes the name of a statistic or a random generator in parentheses"},
    {"@ET.MFnExpOprnd", "each argument of @ after the first must be a name or a number"},
    {"@ET.,NeedsOperator", "',' follows 'not', which needs an operand"},
    {"@ET.,OutsideFn", "',' stands outside the arguments of a function; a decimal number is written with a point, "
                       "as 1.5"},
    {"@ET.FnParam#Commas", "@ takes one argument"},
    {"@ET.FnParam2Err", "the second argument of @ cannot be read"},
    {"@ET.MFnPremEnd", "@ ends after ',' without its second argument"},
    {"@ET.MFnNoVar2", "the second argument of @ must be a parameter or a number, not a variable"},
    {"@ET.MFnNoVar3", "the third argument of @ must be a parameter or a number, not a variable"},
    {"@ET.MFnArgImaginary", "each argument of @ after the first is read as a real number: this one has an "
                            "imaginary part, which would be dropped"},
    {"@ET.ExpPremEnd", "@ ends before its third argument"},
    {"@ET.Exp,InMFn", "@ needs ',' before its third argument"},
    {"@ET.ExpPremEndFn", "@ ends after ',' without its third argument"},
    {"@ET.LimBoundNotLeaf",
     "a bound of lim is a number or the name of a parameter, not an expression: compute the bound into a "
     "parameter (in PreProc, say) and write that parameter's name here"},
    {"@ET.LimitFnFormatNotOk", "lim must be followed by its arguments in parentheses"},
    {"@ET.LimiFnWo_(", "lim must be followed by '('"},
    {"@ET.LimitFnNeeds_)", "the limited expression of lim cannot be read"},
    {"@ET.Expected_)", "')' is expected here"},
    {"@ET.EmptyExpression", "the expression is empty"},
    {"@ET.FnParamOr()MM", "this ')' closes no '('"},
    {"@ET.MultiParmFnNok", "the arguments of a function are not closed with ')'"},
    {"@ET.UnexpRn", "a function stands where an operand is expected"},
    {"@ET.UnexpUnaryOp", "'not' stands without its operand"},
    {"@ET.OperatorWoOprnd", "an operator is missing an operand"},
    {"@ET.NoInstruction", "a function or operator that cannot be used in this kind of expression"},
    {"@ET.ExpressionTooDeep", "the expression is nested too deeply"},
    {"@ET.ProgramTooLong", "a derivative of this equation grows too large to be compiled"},
    {"@ET.FnNestedTooDeep", "the arguments of @ are nested more than 1000 levels deep"},
    // Differentiation
    {"@ET.CantDiff", "the expression holds a function or operator that cannot be differentiated"},
    {"@ET.ZeroThenExps", "the then branch of the if does not depend on any variable"},
    {"@ET.ThenCantDiff", "the then branch of the if cannot be differentiated"},
    {"@ET.ZeroElseExps", "the else branch of the if does not depend on any variable"},
    {"@ET.ElseCantDiff", "the else branch of the if cannot be differentiated"},
    {"@ET.CaseNoDiffVars", "a case of the switch does not depend on any variable"},
    {"@ET.CaseDiffError", "a case of the switch cannot be differentiated"},
    // Random generators and statistics
    {"@CS.DistNoType", "the random generator has no type attribute"},
    {"@CS.UnknowntDistribution", "this random generator cannot be made: check its type and its name"},
    {"@CS.NoLamdaInExponDist", "the Exponential generator needs a positive lambda"},
    {"@CS.NoKInChiSquaredDist", "the ChiSquared generator needs a positive k"},
    {"@CS.NoMinInUniformDist", "the Uniform generator needs a min below its max"},
    {"@CS.NoMaxInUniformDist", "the Uniform generator needs a max"},
    {"@CS.NoLamdaInPoissonDist", "the Poisson generator needs a positive lambda"},
    {"@CS.NoNInStudentDist", "the Student generator needs a positive n"},
    {"@CS.NoMeanInLogGaussDist", "the LogGauss generator needs a mean"},
    {"@CS.NoDevInLogGausDist", "the LogGauss generator needs a dev"},
    {"@CS.NoPimBernoulliDist", "the Bernoulli generator needs a probTrue between 0 and 1"},
    {"@CS.NoAlphaInGammaDist", "the Gamma generator needs a positive alpha"},
    {"@CS.NoBetaInGammaDist", "the Gamma generator needs a positive beta"},
    {"@CS.NoMeanInGaussDist", "the Gauss generator needs a mean"},
    {"@CS.NoDevInGaussDist", "the Gauss generator needs a dev"},
    {"@CS.0DevInGaussDist", "the generator needs a positive dev"},
    {"@CS.StatAssNotOK", "a statistics line needs the statistic's name, '<<' and a value"},
    {"@CS.StatsToNotStatVar", "the line does not begin with the name of a statistic"},
    {"@CS.StatsStrWrongExpr", "two tokens of one kind follow each other in the statistics line (two '<<', two names, "
                              "or the two brackets of sin(cos(x))): compute such a value into a parameter first"},
    {"@CS.EmptyStatAsssignment", "'<<' without a value after it"},
    {"@CS.StatsCannotCreateExpr", "a value of the statistics line cannot be read"},
    {"@CS.StatsWronExpType", "a value of the statistics line must be an expression"},
    {"@CS.StatsCannotMakeExpressionTree", "a value of the statistics line cannot be read as an expression"},
    {"@CS.StatsCannotMakePostfix", "a value of the statistics line cannot be computed"},
    // Assignments, processing groups and limits
    {"@SC.ErrInReInit", "the group ReInit cannot be compiled"},
    {"@SC.ErrInPreProc", "the group PreProc cannot be compiled"},
    {"@SC.ErrInIterPostProc", "the group IterPostP cannot be compiled"},
    {"@SC.ErrInBasePostProc", "the group BasePostP cannot be compiled"},
    {"@SC.ErrInPostProc", "the group PostProc cannot be compiled"},
    {"@SC.ErrInLimits", "the group Limits cannot be compiled"},
    {"@SC.ErrorInRepeat", "the group Repeats cannot be compiled"},
    {"@SC.PrematureEnd", "a group ends before all its lines were read"},
    {"@SC.NoParentSolver", "@main refers to the main model, and this is the main model"},
    {"@SC.WrongAssignmentEq", "an assignment needs a target, an operator and a value"},
    {"@SC.WrongAssignmentType", "this assignment operator cannot be used in this group"},
    {"@SC.EqualInAssignment", "'==' compares; an assignment gives a value with '=' (or +=, -=, *=, /=, ^=)"},
    {"@SC.AssignTargetNotName", "an assignment begins with the name it assigns to, a variable or a parameter"},
    {"@SC.IncAssignmentEq", "the assignment ends with an operator"},
    {"@SC.UnknownSymbol", "the target of the assignment is not a variable or a parameter"},
    {"@SC.MissingDotInAssignment", "'.' is expected between the name and the part real or imag"},
    {"@SC.NoImagRealPartInAssignment", "the part after '.' must be real or imag"},
    {"@SC.WrongAssignmentTarget",
     "an assignment begins with one variable or parameter (in a complex model also name.real or name.imag) and "
     "then its operator"},
    {"@SC.TwoAssignmentOperators", "an assignment holds one assignment operator; a comparison is written '=='"},
    {"@SC.WrongIfCondition", "the condition of this if cannot be read"},
    {"@SC.WrongSignalInIf", "unknown signal on the if line"},
    {"@SC.EmptyIf", "the if has no lines in its branch"},
    {"@SC.IncompleteIf", "the if is not closed with 'end'"},
    {"@SC.ElseExpected", "else or 'end' is expected after the lines of the if"},
    {"@SC.WrongSignalInElse", "unknown signal on the else line"},
    {"@SC.NoExprInElse", "the else branch has no lines"},
    {"@SC.ElseMissingEnd", "the else branch is not closed with 'end'"},
    {"@SC.WrongCaseSignal", "unknown signal on this case"},
    {"@SC.LinitsMustBeGrouped", "every line of Limits belongs in a block 'group' ... 'end'"},
    {"@SC.ErrorInLimits1", "this line of a limit group cannot be compiled"},
    {"@SC.LimitGroupEndMismatch", "a limit group must be closed with 'end'"},
    {"@SC.SignalInODE", "an ODE model's limit groups run once after each step, which is never solved again as a "
                        "signal asks: remove the signal (what the group assigns holds from the point the step "
                        "reached), or make the model type = DAE"},
    {"@SC.GroupNotInODE", "an ODE model's step takes no iterations and no passes, so the group @ would never run: "
                          "move its lines to PostProc, which runs after each step, or make the model type = DAE"},
    // Solving
    {"@SC.CannotCreateSolver", "no solver can be made for this kind of model"},
    {"@SC.NLReadFail", "the model cannot be compiled"},
    {"@SC.NLNvars!=NEQsl", "the number of equations differs from the number of variables"},
    {"@SC.NoModelToSolve", "there is no model to solve; load one first"},
    {"@SC.ErrFactorize", "the equations are singular at the starting values: their Jacobian cannot be factorised"},
    {"@SC.ResidualNotFinite", "@ @ has no finite value where the solve or the time step starts: a function is "
                              "outside its domain or a division is by zero"},
    {"@SC.ResidualNotFiniteAfterStep",
     "@ @ has no finite value at the point a step of the iterations reached: a function is outside its domain "
     "there or a division is by zero; start nearer the solution"},
    {"@SC.ErrFactorizeSub",
     "the sub-model's equations are singular at the starting values: their Jacobian cannot be factorised"},
    {"@SC.FactorizationError", "the equations became singular during the iterations"},
    {"@SC.FactorErrorSubModel", "the sub-model's equations became singular during the iterations"},
    {"@SC.LUSolveError", "a Newton step cannot be computed: the linear system has no solution"},
    {"@SC.LUSolveErrorSubModel",
     "a Newton step of the sub-model cannot be computed: the linear system has no solution"},
    {"@SC.MaxIterLimit", "no solution within the iteration limit (maxIter): after the last iteration @ is @, "
                         "where the solve asks for less than @"},
    {"@SC.MaxIterLimitSubModel", "the sub-model finds no solution within its iteration limit (maxIter): after its "
                                 "last iteration @ is @, where its solve asks for less than @"},
    {"@SC.CannotSolveSubModel", "the sub-model cannot be solved"},
    {"@SC.EmptyJacobian", "the equations depend on no variable"},
    {"@SC.EmptyJacSubModel", "the sub-model's equations depend on no variable"},
    {"@SC.TooManyLimitPasses", "the limit groups keep changing the solution; it does not settle"},
    {"@SC.Oscillation", "the iterations oscillate and do not converge"},
    {"@SC.ConjugateNotMatched",
     "#@ is not the conjugate of @ at the solution: the model needs the conjugate of an equation that fixes @ "
     "(see Conjugate variables in the guide)"},
    {"@SC.NoImprovement", "the iterations diverge: the residual grew in two iterations in a row and is above 1e5"},
    {"@SC.RepetitionLimit",
     "the Repeats group still asks for another solve after 10000 repetitions; the repetitions stop here (set "
     "maxReps in the header to allow more)"},
    // Measurement models
    {"@SC.WLSReadFail", "the measurement model cannot be compiled"},
    {"@SC.WLSNoWLSEs", "the measurement model has no lines in WLSEs"},
    {"@SC.WLSNotEnoughEQs", "fewer measurements and constraints than variables: @ measurements and constraints for @ "
                            "variables"},
    {"@CS.WLSEsError", "this measurement equation cannot be compiled"},
    {"@CS.WLSECError", "this constraint equation cannot be compiled"},
    {"@CE.WLSEErrorSolve", "the normal equations of the measurement model cannot be solved"},
    {"@CE.WLSEUndetermined", "the measurements leave @ undetermined: a measurement or constraint that fixes it is "
                             "missing"},
    {"@CE.WLSEWeightsApart", "the measurements fix @ only through weights too far apart for the normal equations, "
                             "whose rounding loses the lighter measurements: bring the weights closer together"},
    {"@CE.WLSEIllConditioned",
     "the measurements fix @ only through a condition above @, whose square is beyond the rounding of the normal "
     "equations in whatever units the variables are written: measure it more directly, or write the model in "
     "variables that the measurements tell apart"},
    {"@CE.WLSECDependent", "@ @ depends on the other constraints or contradicts them: the constraints must be "
                           "independent of each other"},
    // Differential models and their discretisation
    {"@SC.#Vars!=#ODEs", "the number of differential equations differs from the number of variables: @ differential "
                         "equations for @ variables"},
    {"@SC.CannotCrODEExpTree", "the right side of the differential equation cannot be read"},
    {"@SC.DAEEqError", "this differential equation cannot be compiled"},
    {"@SC.DAEEqExp0DiffError", "the derivatives of the rewritten differential equation cannot be formed"},
    {"@SC.DAEEqExpDiffError", "the derivatives of the stage equations cannot be formed"},
    {"@SC.DAEFactorizationError", "the equations of the time step are singular"},
    {"@SC.ErrorDAEInit", "the differential-algebraic model cannot be compiled"},
    {"@SC.NoDAEorTFEqs", "a differential-algebraic model needs lines in ODEs or TFs"},
    {"@SC.NoODEEqs", "a differential model needs lines in ODEs"},
    {"@SC.ODEExpected'or=", "a differential equation is written x' = ... or x = int(...)"},
    {"@SC.ODEExpected=Token", "'=' is expected after x'"},
    {"@SC.ODEExpectedVariable", "a differential equation must begin with a variable"},
    {"@SC.ODEHasMultInts", "a differential equation holds one int at most"},
    {"@SC.ODEEmptyInt", "int has no argument"},
    {"@SC.ODEIntWithSS", "int may only be multiplied or divided by what does not change with time"},
    {"@SC.ODEIntWrongOperators", "int may only be multiplied or divided by what does not change with time"},
    {"@SC.ODEMissInt", "a differential equation written x = ... must hold int"},
    {"@SC.ODENotOK", "this differential equation does not begin with a variable"},
    {"@SC.ODEReadModelError", "the differential model cannot be compiled"},
    {"@SC.ODEWithDiffAndInt", "a differential equation written x' = ... cannot hold int"},
    {"@SC.ODEWrongFormat", "a differential equation needs a variable, ' or '=', and a right side"},
    {"@SC.Vars!=#Eqs", "the number of equations differs from the number of variables: @ equations (ODEs, NLEs and "
                       "TFs together) for @ variables"},
    {"@SC.WrongDAEMethod", "unknown integration method; the method stays as it was"},
    {"@SC.WrongDAEMethodSM", "unknown integration method of the sub-model; the method stays as it was"},
    {"@SC.WrongDTForDAE", "the time step dT must be positive and finite"},
    {"@SC.WrongDTForODE", "the time step dT must be positive and finite"},
    {"@SC.WrongODEExp", "the right side of the differential equation cannot be read"},
    {"@SC.ZeroOrNegDeltaT", "the time step dT must be positive and finite"},
    {"@SC.TimeNotFinite", "a time must be a finite number"},
    {"@SC.StepAfterFailedReset", "the last reset failed: no step is made until a reset succeeds"},
    {"@SC.ODEStateNotFinite",
     "a state became infinite or not a number in the step from t = @ to t = @, which is not taken: an explicit "
     "method is stable only for a step below about twice the shortest time constant of the model; the values "
     "grew for many steps before, so start again from an earlier point with a smaller dTime, or solve a stiff "
     "model as type = DAE"},
    {"@SC.NoTimeParams", "a dynamic model or sub-model needs the time t and the time step dT among its parameters"},
    {"@SC.NoConsumer", "a run over a time range needs a consumer for its points"},
    {"@SC.EndBeforeStart", "the time range ends before it starts: a run steps forward from t0 to t1 (t1 equal to t0 "
                           "runs until the consumer stops it)"},
    {"@SC.TooManyTimeSteps", "the time range holds more than 2^53 steps of dT, more than a run counts: take a larger "
                             "dT or a shorter range"},
    {"@SC.NoTimeSteps", "a static model has no time steps: solve() solves it"},
    {"@SC.NullArgument", "the call was given a null pointer where it needs an array, a naming or a tokenized model; "
                         "it does nothing"},
    {"@SC.SubModelWithoutMain", "a sub-model is read by the solver of its main model: a host reads a model with "
                                "init(naming, model, true)"},
    {"@SC.OtherModelKind", "the text is a @ model: read it with a solver made by @"},
    // Transfer functions
    {"@SC.DAEExpandError", "this differential equation cannot be rewritten for the integration method"},
    {"@SC.DAENLDerivs", "the derivatives of a stage equation cannot be formed"},
    {"@SC.DAENLJack0Exp", "the derivatives of the rewritten differential equation cannot be formed"},
    {"@SC.DAENLJack2", "the derivatives of an algebraic equation cannot be formed"},
    {"@SC.DAENLJack3", "the derivatives of an equation of the time step cannot be formed"},
    {"@SC.TF2SSError", "the transfer function cannot be turned into state-space equations: the coefficient of "
                       "the highest power of s is 0, or the division is too large"},
    {"@SC.TFBadFormat", "the transfer function is not a ratio of polynomials in s"},
    {"@SC.TFPolyCoefficent", "the polynomial coefficients of the transfer function cannot be read: its "
                             "products expand to too many terms"},
    {"@SC.TFCoefficientVaries",
     "a coefficient of the transfer function reads @, which changes from step to step (a variable, or the time t); "
     "coefficients are numbers, parameters and expressions of them: write a varying gain or time constant as an "
     "equation of NLEs or ODEs"},
    {"@SC.TFUNotVarNorParam", "the input of the transfer function must be a variable"},
    {"@SC.TFYNotVariable", "the output of the transfer function must be a variable"},
    {"@SC.TFsCannotMakeET", "the transfer function cannot be read as an expression"},
    {"@SC.TFsNoAssignOperator", "'=' is expected after y / u"},
    {"@SC.TFsNoDiv1Operator", "a transfer function begins with y / u ="},
    {"@SC.TFsWrongFormat", "a transfer function is written y / u = numerator / denominator"},
    {"@SC.TFsWrongTokens", "the transfer function holds something that cannot be read"},
    {"@SC.WrongUInTF", "the input of the transfer function is not declared"},
    {"@SC.WrongYInTF", "the output of the transfer function is not declared"},
    {"@SC.TFOutputRepeated", "an earlier transfer function has the same output"},
    {"@SC.TFsTooManyStates", "the transfer functions add more than 262144 states"},
    {"@ET.TFNomBadFormat", "the numerator of the transfer function is not a polynomial in s"},
    {"@ET.TFDenomBadFormat", "the denominator of the transfer function is not a polynomial in s"},
    {"@ET.TFNoLaplace", "the transfer function does not hold s"},
    {"@ET.TFBadFormatL", "the transfer function has nothing before '/'"},
    {"@ET.TFBadFormatR", "the transfer function has nothing after '/'"},
    // Model objects
    {"@ML.NulInText", "the text holds a NUL byte (character code 0) outside a comment"},
    {"@ML.NotUTF8", "the text is not UTF-8 here: save it in the UTF-8 encoding"},
    {"@ML.UnicodeSpace", "this character (@) is invisible or looks like a blank, but the model text does not read "
                         "it as one: write a space or a tab, or delete it"},
    {"@ML.UnicodeDash", "this character (@) is not the minus sign of the model text, which is '-'"},
    {"@ML.UnicodeSign", "this character (@) looks like a sign of the model text (such as + * / = < >) but is not "
                        "one: type the sign itself"},
    {"MS.UndefindeModelType", "the Model line needs a type attribute: NL, WLS, ODE or DAE"},
    {"MS.OtherModelKind", "the text is a @ model: load it into a model made by @"},
    {"MS.CannotOpenFile", "the model file @ cannot be opened"},
    {"MS.UnknownProblem", "the problem kind is none of the factory's: NLE or WLS, ODE or DAE"},
    {"MS.MaxIterTooLarge", "the iteration limit (maxIter) is above 65535, the largest a solver holds"},
    {"MS.FewerValuesThanVars", "fewer values than variables: nothing was set"},
    {"MS.FewerValuesThanIndices", "fewer values than parameter indices: nothing was set"},
    {"MS.NegativeSteps", "the number of steps is negative"},
    {"SC.SymbNames", "symbol index @ is out of range"},
    {"SC.SymbValues", "symbol index @ is out of range"},
    {"SC.ParamValues", "parameter index @ is out of range"},
    {"SC.WrongParamIndex", "parameter index @ is out of range"},
    // Plots (read by hosts that register the plot vocabulary)
    {"@SC.WrongPlotToken", "a plot block must begin with linePlot"},
    {"@SC.WrongPlotTokenRKW", "only linePlot is supported; bar and pie plots are not"},
    {"@SC.WrongPlotXBounds", "minX is not below maxX"},
    {"@SC.WrongPlotYBounds", "minY is not below maxY"},
    {"@SC.PlotPremEnd", "the plot is not closed with 'end'"},
    {"@SC.EmptyPlot", "the plot is empty and is skipped"},
    {"@SC.WrongPlotAttrib", "a plot line must begin with @y, @x, @cond, hLine@, vLine@, hBand@, vBand@ or end"},
    {"@SC.SecondCondInPlot", "a second condition in one plot"},
    {"@SC.SecondXAxisInPlot", "a second x axis in one plot"},
    {"@SC.PlotNoYAxis", "the plot has no y axis (@y) and is skipped"},
    {"@SC.PlotHLineErr", "the horizontal line cannot be read; write hLine@ << expression"},
    {"@SC.PlotVLineErr", "the vertical line cannot be read; write vLine@ << expression"},
    {"@SC.PlotHBandErr", "the horizontal band cannot be read; write hBand@ << expression"},
    {"@SC.PlotVBandErr", "the vertical band cannot be read; write vBand@ << expression"},
    {"@SC.PlotCondErr", "the condition of the plot cannot be read; write @cond << expression"},
    {"@SC.PlotAxisErr", "the x axis of the plot cannot be read; write @x << expression"},
    {"@SC.PlotYAxisErr", "the y axis of the plot cannot be read; write @y << expression"},
    {"@SC.SignInPlotItem", "'=' or an assignment sign in a plot item; after its << or -> an item is one "
                           "expression, which compares with '=='"},
};

// Keys of the model kinds still to be built (measurement, differential and
// transfer-function models) and of checks that no code makes yet: the
// sentences wait for their log sites.
constexpr Entry s_pending[] = {
    {"@ML.HeaderWrongParType", "a number is not a value of this header setting"},
    {"@SC.ErrorInLimits0", "the group Limits holds more limit groups than it declares"},
    {"@ET.ElseDiffExp", "the else branch of the if cannot be differentiated"},
    // Measurement models
    {"@SC.WLSNoVars", "the measurement model declares no variables"},
    // Differential models and their discretisation
    {"@SC.NoDeltaTSpecified", "the model has no time step dT"},
    {"@SC.NoDeltaT", "the model has no time step dT"},
    {"@SC.DAE#Eq!=#Vars", "the discretised equations do not match the number of unknowns"},
    {"@SC.DAEEqExp0Error", "this differential equation cannot be rewritten for the integration method"},
    {"@SC.0Expansion", "this differential equation cannot be rewritten for the integration method"},
    {"@SC.NoDerivNoInt", "a differential equation written x = ... must hold int"},
    {"@SC.DerivAndIntAvailable", "a differential equation written x' = ... cannot hold int"},
    // Transfer functions
    {"@SC.TFOutIsParam", "the output of the transfer function is a parameter; it must be a variable"},
    {"@SC.TFOut!Variable", "the output of the transfer function must be a variable"},
    {"@SC.TFIn!Declared", "the input of the transfer function is not declared"},
    {"@SCTFTokListError", "the transfer function cannot be read"},
    {"@SC.TFExprTreeErr", "the transfer function cannot be read as an expression"},
    {"@ET.TFBadFormat", "the transfer function is not a ratio of polynomials in s"},
    {"@ET.TFNotPropPoly", "a power of s stands where a polynomial cannot have it"},
    {"@ET.TFPropCoeffs", "a coefficient of s cannot be read; write each term as coefficient * s^power"},
};

// Orders entries by key alone, and both the compile-time sort and the run-time lower_bound use it,
// so they see the same order. Two entries with equal keys compare as equivalent whatever their
// sentences, which the static_assert below rules out. It must be constexpr because the sort runs
// inside the constexpr lambda.
constexpr bool byKey(const Entry& a, const Entry& b) { return a.key < b.key; }

// Both lists in one array sorted by key, so that a look-up is a binary search.
constexpr auto s_table = [] {
    // Sized as the sum of both lists, so the two copies below fill every slot and no default entry
    // with a null sentence is left behind. The {} initialises every element first, which a
    // constant expression needs before the copies write over them.
    std::array<Entry, std::size(s_logged) + std::size(s_pending)> all {};
    // copy returns the slot just after the last logged entry, which is where the pending list must
    // start. Starting the second copy at the beginning instead would overwrite the logged entries.
    auto end = std::copy(std::begin(s_logged), std::end(s_logged), all.begin());
    // Fills exactly the remaining slots, as many as s_pending's 19 entries. Its return value would
    // equal all.end(), so it is not kept.
    std::copy(std::begin(s_pending), std::end(s_pending), end);
    // Sorting merges the two lists into one order, so a key can move from the pending list to the
    // logged list without any other change. The order and grouping inside each list do not matter
    // to a look-up. The sort runs while compiling, so look-ups need no set-up at start.
    std::sort(all.begin(), all.end(), byKey);
    return all;
}();

// After the sort, equal keys sit side by side, so checking each pair of neighbours catches a key
// written twice, whether within one list or across both, and stops the build. Without this check,
// lower_bound would find an unspecified one of the two, since std::sort is not stable. Only keys
// are checked: @SC.WrongDTForDAE and @SC.WrongDTForODE share one sentence and are allowed.
static_assert(std::adjacent_find(s_table.begin(), s_table.end(),
                                 [](const Entry& a, const Entry& b) { return a.key == b.key; }) == s_table.end(),
              "a key has two sentences");
} // namespace

// Maps a log key to its English sentence by a binary search of the sorted table. It returns null
// for a null key or for a key the table lacks, so every caller must handle null. The sentence
// comes back as stored, with its '@' marks unfilled.
const char* englishSentence(const char* key)
{
    // Must come before the probe is built: constructing a string_view from a null char pointer is
    // undefined behaviour, so a null key returns null here instead.
    if (!key)
        return nullptr;
    // string_view's constructor measures the key up to its terminating NUL, so key must be
    // NUL-terminated. The null sentence does no harm, because byKey compares keys only.
    const Entry probe {key, nullptr};
    // Finds the first entry whose key is not less than the probe, using about log2 of the table
    // size in comparisons. This relies on s_table being sorted by the same byKey.
    const auto it = std::lower_bound(s_table.begin(), s_table.end(), probe, byKey);
    // lower_bound gives only the insertion point, so the key is also tested for equality. An
    // absent key lands on the next larger key, or on end, which must not be dereferenced. For
    // example, "SC.Param" lands on "SC.ParamValues"; the equality test fails there and null is
    // returned rather than the wrong sentence.
    return it != s_table.end() && it->key == probe.key ? it->sentence : nullptr;
}
} // namespace msg
