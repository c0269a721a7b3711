// An undeclared name in the body of a model text is often a habit of
// another language or a declaration in the wrong place: then the message
// names that and says what to write instead.
#include <string>
#include <string_view>
#include <sc/ModelLoader.h>
#include <sc/ExpressionRules.h>
#include <sc/SCLib.h>
#include <mu/LineLoader.h>

namespace sc
{

namespace
{
bool isDeclarationGroup(Token t, std::uint16_t id)
{
    return t == Token::Group && id >= static_cast<std::uint16_t>(Group::Vars) &&
           id <= static_cast<std::uint16_t>(Group::Stats);
}
} // namespace

void ModelLoader::reportUnknownName(const Tokenizer& tok, std::uint32_t line, const UnknownName& at)
{
    const std::uint32_t col = tok._firstColumn + 1;
    const std::string_view name(tok.text(), tok._text.length());
    const int group = at.mayBeHeading && restReadsAsHeading(tok) ? resembledGroup(name) : -1;
    if (group >= 0)
    {
        reportError(xmlSectionGroup(name) >= 0 ? "@ML.XmlGroupName" : "@ML.NotAGroupName", line, col,
                    GroupNames[group]);
        return;
    }
    // A declaration in a group that stands after the equations.
    if (at.lateGroup && at.beginsExpression)
    {
        reportError(at.lateGroup, line, col);
        return;
    }
    // "if x > 0 then": the branch begins on the next line.
    if (at.inIfCondition && name == "then")
    {
        reportError("@ML.ThenInIf", line, col);
        return;
    }
    // "dx/dt = -x": the derivative x'.
    if (at.group == static_cast<int>(Group::ODEs) && at.beginsExpression)
    {
        const std::string state(stateOfDerivativeRatio(tok._line + tok._position - tok._text.length()));
        if (!state.empty())
        {
            reportError("@ML.DerivativeAsRatio", line, col, state.c_str(), state.c_str());
            return;
        }
    }
    if (at.level == 1)
    {
        // A name of the main model, written without "@main.".
        const NameIndex::Entry* pMain = _names[0].find(name);
        if (pMain && (pMain->kind == UserLabel::Var || pMain->kind == UserLabel::Param))
            reportError("@ML.MainNameInSubModel", line, col, tok.text(), tok.text());
        else
            reportError("@ML.UnknownLblSM", line, col, tok.text());
        return;
    }
    // Read last: it reads the rest of the text, which the failed pass no
    // longer needs.
    if (at.pSource && declaredBelow(*at.pSource, name))
    {
        reportError("@ML.DeclaredBelow", line, col, tok.text());
        return;
    }
    reportError("@ML.UnknownLbl", line, col, tok.text());
}

bool ModelLoader::declaredBelow(mu::LineLoader& source, std::string_view name) const
{
    Tokenizer tok;
    tok.setDictionaries(_pRealFunctions, _pCmplxFunctions, _pReserved, _pGroups, _pAttribs, _pSpecConsts);
    td::MutableString line;
    bool declaring = false;
    while (source.getLine(line))
    {
        tok.startLine(line.c_str(), static_cast<std::uint32_t>(line.length()));
        // A name begins its line, or an expression after ';'.
        bool atStart = true;
        for (Token t = tok.getNextToken(); t != Token::EndOfLine && t != Token::Comment && t != Token::Error;
             t = tok.getNextToken())
        {
            if (t == Token::Group)
            {
                // the sub-model's names are its own
                if (static_cast<Group>(tok._identifier) == Group::SubModel)
                    return false;
                declaring = isDeclarationGroup(t, tok._identifier);
                break;
            }
            if (declaring && atStart && t == Token::Name && name == std::string_view(tok.text(), tok._text.length()))
                return true;
            atStart = t == Token::SemiColon;
        }
    }
    return false;
}

} // namespace sc
