/*
 * The records of the architecture macros that one run's code uses, for the
 * "usedMacroList" of the JSON result: every use, in a condition or in
 * expanded text, of a macro with platform bits, outside system headers.
 *
 * Besides those records the class keeps a store of macro definitions and a
 * tree of macro uses (MacroUsed nodes) keyed by macro name and line. A use is
 * filed under its name, "#" and its line in decimal; the top of the tree is
 * the key "#", which an empty name with line 0 stands for.
 */
#ifndef DIVUVAZOV_MACROPOS_H
#define DIVUVAZOV_MACROPOS_H

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "record/MacroDefine.h"
#include "macro/MacroInfo.h"
#include "record/MacroUsed.h"

class MacroPos {
public:
    using DefineList = std::vector<std::shared_ptr<Divuvazov::MacroDefine>>;
    using FileDefineList = std::list<std::shared_ptr<Divuvazov::MacroDefine>>;

    explicit MacroPos(const std::string& name);
    virtual ~MacroPos() = default;
    MacroPos(const MacroPos&) = delete;
    MacroPos& operator=(const MacroPos&) = delete;

    // Keeps a copy of the record when the platform type is not 0 and the use
    // is not in a system header. Uses are neither merged nor removed.
    void AddCondMacroInfo(std::uint32_t platformType, bool isSysFile, const Divuvazov::MacroInfo& info);
    const std::vector<Divuvazov::MacroInfo>& GetCondMacroInfo() const { return condMacroInfos; }

    // The definition store.
    bool AddMacroDef(const Divuvazov::MacroDefine& definition);
    bool DelMacroDef(const std::string& name, const std::string& fileName, std::uint32_t line);

    // The use tree. Each adds a shared copy of the use below the first node
    // filed under the parent's key and files the copy under its own key; false
    // when there is no such parent. AddMacroUsedChildren with an empty parent
    // name and line 0 adds a top node.
    bool AddMacroUsedChildren(const std::string& parentName, std::uint32_t parentLine, MacroUsed& used);
    bool AddMacroBrother(const std::string& parentName, std::uint32_t parentLine, MacroUsed& used);
    bool AddMacroMultiCond(const std::string& parentName, std::uint32_t parentLine, MacroUsed& used);
    bool AddMacroExpand(const std::string& parentName, std::uint32_t parentLine, MacroUsed& used);

    // Appends the top nodes to the list.
    bool GetTopMacroUsed(MacroUsed::UsedList& list) const;
    // Replace the list with a copy of the first node's list when a node is
    // filed under the key; otherwise leave it as it is.
    bool GetMacroUsedChildren(const std::string& name, std::uint32_t line, MacroUsed::UsedList& list) const;
    bool GetMacroUnUsedBrother(const std::string& name, std::uint32_t line, MacroUsed::UsedList& list) const;
    bool GetMacroMultiCond(const std::string& name, std::uint32_t line, MacroUsed::UsedList& list) const;
    bool GetMacroExpands(const std::string& name, std::uint32_t line, MacroUsed::UsedList& list) const;

    // Set a value on the first node filed under the key: false without one.
    bool SetCondResult(const std::string& name, std::uint32_t line, const bool& result);
    bool SetStartLineNum(const std::string& name, std::uint32_t line, std::uint32_t startLine);
    bool SetFinishLineNum(const std::string& name, std::uint32_t line, std::uint32_t finishLine);

private:
    enum class Relation { Child, Brother, MultiCond, Expand };

    std::string UsedKey(const std::string& name, std::uint32_t line) const;
    std::shared_ptr<MacroUsed> FirstUsed(const std::string& name, std::uint32_t line) const;
    std::shared_ptr<MacroUsed> FileUsed(const MacroUsed& used);
    bool AddRelated(const std::string& parentName, std::uint32_t parentLine, MacroUsed& used, Relation relation);
    bool GetRelated(const std::string& name, std::uint32_t line, MacroUsed::UsedList& list, Relation relation) const;

    std::set<std::string> definedNames;
    std::map<std::string, DefineList> definesByName;
    std::map<std::string, FileDefineList> definesByFile;
    std::multimap<std::string, std::shared_ptr<MacroUsed>> usedTree;
    std::string name;
    const std::string topKey = "#";
    const std::string keySeparator = "#";
    std::vector<Divuvazov::MacroInfo> condMacroInfos;
};

#endif /* DIVUVAZOV_MACROPOS_H */
