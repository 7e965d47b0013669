/*
 * Keeps three stores that are filled separately: a flat list of macro uses, which the JSON result
 * reads, the macro definitions, and a tree of uses. Tree nodes are shared pointers found through a
 * multimap by name and line, and linked to each other through the lists inside each node. Adding a
 * use looks up its parent, files a copy and links it, so a parent must be added before anything
 * below it. Filing also attaches the macro's latest definition record, so definitions have to be
 * recorded before the uses that should carry them.
 */
#include "record/MacroPos.h"

#include <utility>

using Divuvazov::MacroDefine;

MacroPos::MacroPos(const std::string& name) : name(name) {}

void MacroPos::AddCondMacroInfo(std::uint32_t platformType, bool isSysFile, const Divuvazov::MacroInfo& info)
{
    if (platformType != 0 && !isSysFile) {
        condMacroInfos.push_back(info);
    }
}

// One object is shared by the name and file lists. Redefinitions are appended rather than
// replaced, so the last entry under a name is the latest.
bool MacroPos::AddMacroDef(const MacroDefine& definition)
{
    auto shared = std::make_shared<MacroDefine>(definition);
    definedNames.insert(shared->name);
    definesByName[shared->name].push_back(shared);
    definesByFile[shared->fileName].push_back(shared);
    return true;
}

bool MacroPos::DelMacroDef(const std::string& name, const std::string& fileName, std::uint32_t line)
{
    auto undef = std::make_shared<MacroDefine>();
    undef->name = name;
    undef->fileName = fileName;
    undef->lineNum = line;
    undef->kind = Divuvazov::MACRO_DEFINE_UNDEF;
    // Creates an empty list for a name never defined; its undef record then keeps empty text and
    // attribute 0.
    DefineList& definitions = definesByName[name];
    if (!definitions.empty()) {
        undef->substitutionText = definitions.back()->substitutionText;
        undef->attribute = definitions.back()->attribute;
    }
    definedNames.erase(name);
    definitions.push_back(std::move(undef));
    return true;
}

std::string MacroPos::UsedKey(const std::string& name, std::uint32_t line) const
{
    if (name.empty() && line == 0) {
        return topKey;
    }
    return name + keySeparator + std::to_string(line);
}

// Null when nothing is filed under the key. Several uses of one macro on one line share a key, and
// lookups by key reach just the first of them.
std::shared_ptr<MacroUsed> MacroPos::FirstUsed(const std::string& name, std::uint32_t line) const
{
    // Nodes under one key keep the order in which they were filed, so this
    // is the oldest.
    auto it = usedTree.find(UsedKey(name, line));
    return it == usedTree.end() ? nullptr : it->second;
}

// A shared copy of the use, with the latest definition of its macro, filed
// under its own key.
std::shared_ptr<MacroUsed> MacroPos::FileUsed(const MacroUsed& used)
{
    // The copy is shallow: the node gets its own lists, but they point to the same related nodes
    // as those of the use passed in. Later changes to the caller's object do not reach the tree.
    auto copy = std::make_shared<MacroUsed>(used);
    auto definitions = definesByName.find(copy->GetName());
    if (definitions != definesByName.end() && !definitions->second.empty()) {
        // The pointer is fixed at this moment, so a later redefinition does not change the node.
        // After an #undef the latest record is the undef one.
        copy->SetMacroDef(definitions->second.back());
    }
    usedTree.emplace(UsedKey(copy->GetName(), copy->GetUsedLineNum()), copy);
    return copy;
}

bool MacroPos::AddRelated(const std::string& parentName, std::uint32_t parentLine, MacroUsed& used,
                          Relation relation)
{
    // Looked up before the copy is filed. Otherwise a use with the same key as its absent parent
    // would find itself and be linked below itself, and a failed call would leave a stray node.
    std::shared_ptr<MacroUsed> parent = FirstUsed(parentName, parentLine);
    if (parent == nullptr) {
        return false;
    }
    std::shared_ptr<MacroUsed> copy = FileUsed(used);
    switch (relation) {
        case Relation::Child:
            parent->AddChild(copy);
            break;
        case Relation::Brother:
            parent->AddBrother(copy);
            break;
        case Relation::MultiCond:
            parent->AddCond(copy);
            break;
        case Relation::Expand:
            parent->AddExpand(copy);
            break;
    }
    return true;
}

bool MacroPos::AddMacroUsedChildren(const std::string& parentName, std::uint32_t parentLine, MacroUsed& used)
{
    if (UsedKey(parentName, parentLine) == topKey) {
        // A top node: listed under the top key, and filed under its own key
        // as well so that nodes can be added below it.
        std::shared_ptr<MacroUsed> copy = FileUsed(used);
        if (UsedKey(copy->GetName(), copy->GetUsedLineNum()) != topKey) {
            usedTree.emplace(topKey, copy);
        }
        return true;
    }
    return AddRelated(parentName, parentLine, used, Relation::Child);
}

bool MacroPos::AddMacroBrother(const std::string& parentName, std::uint32_t parentLine, MacroUsed& used)
{
    return AddRelated(parentName, parentLine, used, Relation::Brother);
}

bool MacroPos::AddMacroMultiCond(const std::string& parentName, std::uint32_t parentLine, MacroUsed& used)
{
    return AddRelated(parentName, parentLine, used, Relation::MultiCond);
}

bool MacroPos::AddMacroExpand(const std::string& parentName, std::uint32_t parentLine, MacroUsed& used)
{
    return AddRelated(parentName, parentLine, used, Relation::Expand);
}

// Appends, whereas GetRelated replaces the list. The result is true even when there are no top
// nodes.
bool MacroPos::GetTopMacroUsed(MacroUsed::UsedList& list) const
{
    auto [first, last] = usedTree.equal_range(topKey);
    for (auto it = first; it != last; ++it) {
        list.push_back(it->second);
    }
    return true;
}

// Returns true for an unknown key as well, so the return value does not tell whether a node was
// found. The copied list holds pointers to the tree's own nodes, so changes made through them show
// in the tree.
bool MacroPos::GetRelated(const std::string& name, std::uint32_t line, MacroUsed::UsedList& list,
                          Relation relation) const
{
    std::shared_ptr<MacroUsed> used = FirstUsed(name, line);
    if (used == nullptr) {
        return true;
    }
    switch (relation) {
        case Relation::Child:
            list = used->GetChildren();
            break;
        case Relation::Brother:
            list = used->GetBrothers();
            break;
        case Relation::MultiCond:
            list = used->GetMultiConds();
            break;
        case Relation::Expand:
            list = used->GetExpands();
            break;
    }
    return true;
}

bool MacroPos::GetMacroUsedChildren(const std::string& name, std::uint32_t line, MacroUsed::UsedList& list) const
{
    return GetRelated(name, line, list, Relation::Child);
}

bool MacroPos::GetMacroUnUsedBrother(const std::string& name, std::uint32_t line, MacroUsed::UsedList& list) const
{
    return GetRelated(name, line, list, Relation::Brother);
}

bool MacroPos::GetMacroMultiCond(const std::string& name, std::uint32_t line, MacroUsed::UsedList& list) const
{
    return GetRelated(name, line, list, Relation::MultiCond);
}

bool MacroPos::GetMacroExpands(const std::string& name, std::uint32_t line, MacroUsed::UsedList& list) const
{
    return GetRelated(name, line, list, Relation::Expand);
}

// Changes the shared node itself, so the value is also seen through the list of its parent.
bool MacroPos::SetCondResult(const std::string& name, std::uint32_t line, const bool& result)
{
    std::shared_ptr<MacroUsed> used = FirstUsed(name, line);
    if (used == nullptr) {
        return false;
    }
    used->SetCondResult(result);
    return true;
}

bool MacroPos::SetStartLineNum(const std::string& name, std::uint32_t line, std::uint32_t startLine)
{
    std::shared_ptr<MacroUsed> used = FirstUsed(name, line);
    if (used == nullptr) {
        return false;
    }
    used->SetStartLineNum(startLine);
    return true;
}

bool MacroPos::SetFinishLineNum(const std::string& name, std::uint32_t line, std::uint32_t finishLine)
{
    std::shared_ptr<MacroUsed> used = FirstUsed(name, line);
    if (used == nullptr) {
        return false;
    }
    used->SetFinishLineNum(finishLine);
    return true;
}
