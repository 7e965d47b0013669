/*
 * One node of the macro-use tree: a use of a macro at a line, with the uses
 * below it (children), beside it (brothers), the further conditions of the
 * same group and the macros its expansion used.
 */
#ifndef DIVUVAZOV_MACROUSED_H
#define DIVUVAZOV_MACROUSED_H

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "record/MacroDefine.h"

/* MacroPos creates the shared nodes and links them through the four lists. A node owns what its
   lists point to and has no pointer back to its parent; a cycle of such links would keep its nodes
   alive for good. */
class MacroUsed {
public:
    using UsedList = std::list<std::shared_ptr<MacroUsed>>;

    MacroUsed(const std::string& name, const std::string& fileName, std::uint32_t usedLineNum, Divuvazov::MacroUse use,
              const std::list<std::string>& arguments);
    /* Copies the lists but not the nodes in them, so both objects refer to the same related uses.
       MacroPos relies on this constructor to file its own copy of a use. */
    MacroUsed(const MacroUsed&) = default;
    MacroUsed& operator=(const MacroUsed&) = default;
    virtual ~MacroUsed() = default;

    std::string GetName() const { return name; }
    std::string GetFileName() const { return fileName; }
    std::uint32_t GetUsedLineNum() const { return usedLineNum; }
    Divuvazov::MacroUse GetIsUsed() const { return use; }
    bool GetCondResult() const { return condResult; }
    std::uint32_t GetStartLineNum() const { return startLineNum; }
    std::uint32_t GetFinishLineNum() const { return finishLineNum; }
    std::shared_ptr<Divuvazov::MacroDefine> GetMacroDefine() const { return macroDefine; }
    std::list<std::string> GetArgument() const { return arguments; }
    /* The list getters return copies: adding to a returned list does not change this node, but
       changing a node in it does. */
    UsedList GetChildren() const { return children; }
    UsedList GetBrothers() const { return brothers; }
    UsedList GetMultiConds() const { return multiConds; }
    UsedList GetExpands() const { return expands; }

    void SetCondResult(bool result) { condResult = result; }
    void SetStartLineNum(std::uint32_t line) { startLineNum = line; }
    void SetFinishLineNum(std::uint32_t line) { finishLineNum = line; }
    void SetMacroDef(const std::shared_ptr<Divuvazov::MacroDefine>& definition) { macroDefine = definition; }

    /* The Add methods append without checking for null or duplicates, so the lists keep the order
       of the calls. */
    void AddChild(const std::shared_ptr<MacroUsed>& used) { children.push_back(used); }
    void AddBrother(const std::shared_ptr<MacroUsed>& used) { brothers.push_back(used); }
    void AddCond(const std::shared_ptr<MacroUsed>& used) { multiConds.push_back(used); }
    void AddExpand(const std::shared_ptr<MacroUsed>& used) { expands.push_back(used); }

private:
    std::string name;
    std::string fileName;
    std::list<std::string> arguments;
    std::uint32_t usedLineNum = 0;
    Divuvazov::MacroUse use = 0;
    /* Stays false until SetCondResult is called, so false can also mean that no result was
       recorded. */
    bool condResult = false;
    std::uint32_t startLineNum = 0;
    std::uint32_t finishLineNum = 0;
    /* Null until a definition is set; otherwise shared with the definition store in MacroPos, and
       possibly an undef record. */
    std::shared_ptr<Divuvazov::MacroDefine> macroDefine;
    UsedList children;
    UsedList brothers;
    UsedList multiConds;
    UsedList expands;
};

#endif /* DIVUVAZOV_MACROUSED_H */
