/*
 * Keeps a map for each kind of user label, for the main model and for the sub-model, from a name
 * to its position. It also keeps arrays that lead from a position back to a name. Name-to-position
 * lookups go through the maps. Position-to-name lookups go only through the arrays, which
 * buildNamePositions fills from the maps' keys, so it has to run after the maps are filled. Kinds
 * outside the maps get an empty per-thread map, a count of zero, a null name or -1. clean empties
 * both levels together with the string memory.
 */
#include <sc/Naming.h>
#include <td/NameHash.h>

namespace sc
{
// A name hashes through td::nameHash over its bytes, taking the view's length rather than looking
// for a terminator.
std::uint32_t VarAndParamHash::hash(std::string_view name) { return td::nameHash(name.data(), name.size()); }

namespace
{
// The map of a kind that has none: empty, of the calling thread, and emptied
// again at every such call, so that nothing written into it is ever read.
VarAndParamMap& noMap()
{
    thread_local VarAndParamMap s_none;
    s_none.clear();
    return s_none;
}
} // namespace

VarAndParamMap& Naming::getUserSymbolMap(UserLabel userSymbolType)
{
    // Kinds below UserLabel::Last index the maps; any other kind gets the thread's empty map.
    return userSymbolType < UserLabel::Last ? _mainMaps[static_cast<size_t>(userSymbolType)] : noMap();
}

VarAndParamMap& Naming::getUserSymbolSubModelMap(UserLabel userSymbolType)
{
    return userSymbolType < UserLabel::Last ? _subMaps[static_cast<size_t>(userSymbolType)] : noMap();
}

const VarAndParamMap& Naming::getUserSymbolMap(UserLabel userSymbolType) const
{
    // The const lookups accept only kinds up to Param; any later kind gets the empty map.
    return userSymbolType <= UserLabel::Param ? _mainMaps[static_cast<size_t>(userSymbolType)] : noMap();
}

const VarAndParamMap& Naming::getUserSymbolSubModelMap(UserLabel userSymbolType) const
{
    return userSymbolType <= UserLabel::Param ? _subMaps[static_cast<size_t>(userSymbolType)] : noMap();
}

const VarAndParamMap& Naming::getUserSymbolMap(UserLabel userSymbolType, ModelLevel level) const
{
    // isSubModel chooses between the sub-model's maps and the main model's.
    return isSubModel(level) ? getUserSymbolSubModelMap(userSymbolType) : getUserSymbolMap(userSymbolType);
}

td::UINT4 Naming::getNumberOfVars(ModelLevel level) const { return getNumberOfUserLabels(UserLabel::Var, level); }

td::UINT4 Naming::getNumberOfParams(ModelLevel level) const { return getNumberOfUserLabels(UserLabel::Param, level); }

td::UINT4 Naming::getNumberOfUserLabels(UserLabel kind, ModelLevel level) const
{
    if (kind >= UserLabel::Last)
        return 0;
    // The count is the size of that kind's map at the given level, so it is right even before
    // buildNamePositions has run.
    return static_cast<td::UINT4>(maps(level)[static_cast<size_t>(kind)].size());
}

const td::StringExt* Naming::getVarName(td::UINT4 pos, ModelLevel level) const
{
    return getUserLabelName(UserLabel::Var, pos, level);
}

const td::StringExt* Naming::getParamName(td::UINT4 pos, ModelLevel level) const
{
    return getUserLabelName(UserLabel::Param, pos, level);
}

const td::StringExt* Naming::getUserLabelName(UserLabel kind, td::UINT4 pos, ModelLevel level) const
{
    if (kind >= UserLabel::Last)
        return nullptr;
    const NameArray& array = names(level)[static_cast<size_t>(kind)];
    // A position past the array's end gives null. So does a slot that no map entry filled, since
    // buildPositions nulls every slot first.
    return pos < array.size() ? array[pos] : nullptr;
}

td::INT4 Naming::getVarPos(const td::StringExt* name, ModelLevel level) const
{
    return getUserLabelPos(UserLabel::Var, name, level);
}

td::INT4 Naming::getParamPos(const td::StringExt* name, ModelLevel level) const
{
    return getUserLabelPos(UserLabel::Param, name, level);
}

td::INT4 Naming::getUserLabelPos(UserLabel kind, const td::StringExt* name, ModelLevel level) const
{
    // A null or empty name, or a kind outside the maps, gives -1 without a search, and so does a
    // name the map lacks.
    if (!name || name->isEmpty() || kind >= UserLabel::Last)
        return -1;
    const VarAndParamMap& map = maps(level)[static_cast<size_t>(kind)];
    auto it = map.find(std::string_view(name->c_str(), name->length()));
    return it == map.end() ? -1 : static_cast<td::INT4>(it->second);
}

namespace
{
constexpr const char* Dashes = "--------------";

// The variable blocks flush after every entry and end with a dashed line.
void showVars(std::ostream& os, const char* title, const VarAndParamMap& map)
{
    os << title << map.size() << '\n' << Dashes << '\n';
    for (const auto& [name, pos] : map)
    {
        if (!name.isEmpty())
            os << name;
        os << " pos=" << pos << std::endl;
    }
    os << Dashes << '\n' << '\n';
}

void showParams(std::ostream& os, const char* title, const VarAndParamMap& map, bool lastBlock)
{
    os << title << map.size() << '\n' << Dashes << '\n';
    for (const auto& [name, pos] : map)
    {
        if (!name.isEmpty())
            os << name;
        os << " pos=" << pos << '\n';
    }
    // Only the final block, the sub-model's parameters, ends without a blank line. The parameter
    // blocks have no closing dashes.
    if (!lastBlock)
        os << '\n';
}
} // namespace

void Naming::showVarsAndParams(std::ostream& os) const
{
    const auto var = static_cast<size_t>(UserLabel::Var);
    const auto param = static_cast<size_t>(UserLabel::Param);
    // The main model's variables and parameters come first, then the sub-model's, and the
    // sub-model's parameters close the output.
    showVars(os, "MMVars size=", _mainMaps[var]);
    showParams(os, "MMParams size=", _mainMaps[param], false);
    showVars(os, "SMVars size=", _subMaps[var]);
    showParams(os, "SMParams size=", _subMaps[param], true);
}

void Naming::clean()
{
    for (UserLabels* level : {&_mainMaps, &_subMaps})
        for (VarAndParamMap& map : *level)
            map.clear();
    _duplicated.clear();
    for (cnt::Array<NameArray, 4>* level : {&_mainNames, &_subNames})
        for (NameArray& arr : *level)
            arr.clean();
    _stringMem.clean();
}

namespace
{
void buildPositions(const VarAndParamMap& map, cnt::SafeFullVector<const td::StringExt*>& arr)
{
    // reserve is called only when the array's size differs from the map's. Every slot is then
    // nulled, so a position that no entry holds reads as null.
    if (arr.size() != map.size())
        arr.reserve(map.size());
    arr.setAll(nullptr);
    for (const auto& entry : map)
        arr[entry.second] = &entry.first;
}
} // namespace

void Naming::buildNamePositions()
{
    // All four kinds are rebuilt at both levels. getUserLabelName reads only these arrays, so this
    // must run after the maps are complete.
    for (size_t kind = 0; kind < 4; ++kind)
    {
        buildPositions(_mainMaps[kind], _mainNames[kind]);
        buildPositions(_subMaps[kind], _subNames[kind]);
    }
}
} // namespace sc
