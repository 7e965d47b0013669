// The definition store and the tree of macro uses.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "record/MacroPos.h"

using Divuvazov::MacroDefine;

namespace {

// Every definition gets the same kind. The tests tell definitions apart by their text and
// attribute, and check kind only on the entries that an #undef leaves.
MacroDefine Definition(const std::string& name, const std::string& file, const std::string& text,
                       std::uint32_t line, std::uint16_t attribute = 0)
{
    MacroDefine definition;
    definition.name = name;
    definition.fileName = file;
    definition.substitutionText = text;
    definition.lineNum = line;
    definition.kind = 1;
    definition.attribute = attribute;
    return definition;
}

// The file is the same for all nodes, because MacroPos finds a node by name and line alone.
MacroUsed Used(const std::string& name, std::uint32_t line)
{
    return MacroUsed(name, "a.c", line, 1, {});
}

std::vector<std::string> Names(const MacroUsed::UsedList& list)
{
    std::vector<std::string> names;
    for (const auto& used : list) {
        names.push_back(used->GetName() + "@" + std::to_string(used->GetUsedLineNum()));
    }
    return names;
}

// A node made directly has no definition, and its condition result and line range start as false
// and 0. The definition comes only when MacroPos files the node.
TEST(MacroUsedNode, ConstructorAndFields)
{
    MacroUsed used("F", "/src/f.c", 42, 7, {"a", "b + 1"});
    EXPECT_EQ(used.GetName(), "F");
    EXPECT_EQ(used.GetFileName(), "/src/f.c");
    EXPECT_EQ(used.GetUsedLineNum(), 42u);
    // The value comes back as the number given, not reduced to a flag.
    EXPECT_EQ(used.GetIsUsed(), 7u);
    EXPECT_EQ(used.GetArgument(), (std::list<std::string>{"a", "b + 1"}));
    EXPECT_FALSE(used.GetCondResult());
    EXPECT_EQ(used.GetStartLineNum(), 0u);
    EXPECT_EQ(used.GetFinishLineNum(), 0u);
    EXPECT_EQ(used.GetMacroDefine(), nullptr);
    EXPECT_TRUE(used.GetChildren().empty());

    used.SetCondResult(true);
    used.SetStartLineNum(3);
    used.SetFinishLineNum(9);
    auto child = std::make_shared<MacroUsed>(Used("C", 5));
    used.AddChild(child);
    used.AddBrother(child);
    used.AddCond(child);
    used.AddExpand(child);
    // Adding the same node again is not filtered out, so the expand list ends with two entries
    // while the other lists have one.
    used.AddExpand(child);
    EXPECT_TRUE(used.GetCondResult());
    EXPECT_EQ(used.GetStartLineNum(), 3u);
    EXPECT_EQ(used.GetFinishLineNum(), 9u);
    EXPECT_EQ(used.GetChildren().size(), 1u);
    EXPECT_EQ(used.GetBrothers().size(), 1u);
    EXPECT_EQ(used.GetMultiConds().size(), 1u);
    EXPECT_EQ(used.GetExpands().size(), 2u);
}

TEST(MacroUseTree, BuildsATreeFromTheTop)
{
    MacroPos pos("");
    MacroUsed first = Used("TOP", 1);
    EXPECT_TRUE(pos.AddMacroUsedChildren("", 0, first));
    MacroUsed second = Used("TOP2", 20);
    EXPECT_TRUE(pos.AddMacroUsedChildren("", 0, second));

    MacroUsed::UsedList top;
    EXPECT_TRUE(pos.GetTopMacroUsed(top));
    EXPECT_EQ(Names(top), (std::vector<std::string>{"TOP@1", "TOP2@20"}));
    // GetTopMacroUsed appends.
    EXPECT_TRUE(pos.GetTopMacroUsed(top));
    EXPECT_EQ(top.size(), 4u);

    // Nodes below a top node, and below those.
    MacroUsed child = Used("A", 2);
    EXPECT_TRUE(pos.AddMacroUsedChildren("TOP", 1, child));
    MacroUsed grandChild = Used("B", 3);
    EXPECT_TRUE(pos.AddMacroUsedChildren("A", 2, grandChild));
    MacroUsed brother = Used("C", 4);
    // Brothers, conditions and expansions are lists separate from the children, so C@4 and D@5 do
    // not appear when the children of A@2 are read.
    EXPECT_TRUE(pos.AddMacroBrother("A", 2, brother));
    MacroUsed cond = Used("D", 5);
    EXPECT_TRUE(pos.AddMacroMultiCond("A", 2, cond));
    MacroUsed expand = Used("E", 6);
    EXPECT_TRUE(pos.AddMacroExpand("B", 3, expand));

    MacroUsed::UsedList list;
    EXPECT_TRUE(pos.GetMacroUsedChildren("TOP", 1, list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A@2"}));
    EXPECT_TRUE(pos.GetMacroUsedChildren("A", 2, list));  // replaces the list
    EXPECT_EQ(Names(list), (std::vector<std::string>{"B@3"}));
    EXPECT_TRUE(pos.GetMacroUnUsedBrother("A", 2, list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"C@4"}));
    EXPECT_TRUE(pos.GetMacroMultiCond("A", 2, list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"D@5"}));
    EXPECT_TRUE(pos.GetMacroExpands("B", 3, list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"E@6"}));
    // A node is a shared copy: the tree sees later changes of the node
    // through any of its lists, not of the caller's record.
    child.SetStartLineNum(77);
    EXPECT_TRUE(pos.SetStartLineNum("B", 3, 30));
    EXPECT_TRUE(pos.GetMacroUsedChildren("A", 2, list));
    EXPECT_EQ(list.front()->GetStartLineNum(), 30u);
    EXPECT_TRUE(pos.GetMacroUsedChildren("TOP", 1, list));
    EXPECT_EQ(list.front()->GetStartLineNum(), 0u);
}

// Adding and setting answer false for a missing parent or node. The getters answer true even then,
// so their return value does not tell whether the parent exists.
TEST(MacroUseTree, MissingParentChangesNothing)
{
    MacroPos pos("");
    MacroUsed used = Used("X", 1);
    EXPECT_FALSE(pos.AddMacroUsedChildren("P", 9, used));
    EXPECT_FALSE(pos.AddMacroBrother("P", 9, used));
    EXPECT_FALSE(pos.AddMacroMultiCond("P", 9, used));
    EXPECT_FALSE(pos.AddMacroExpand("P", 9, used));
    EXPECT_FALSE(pos.AddMacroBrother("", 0, used));  // only children can be top nodes

    // Nothing was filed: X cannot be found as a parent.
    MacroUsed other = Used("Y", 2);
    EXPECT_FALSE(pos.AddMacroUsedChildren("X", 1, other));

    // For a known parent the getters replace the list. KEEP surviving all four calls shows that
    // for an unknown one they leave it untouched.
    MacroUsed::UsedList list = {std::make_shared<MacroUsed>(Used("KEEP", 1))};
    EXPECT_TRUE(pos.GetMacroExpands("P", 9, list));
    EXPECT_TRUE(pos.GetMacroUsedChildren("P", 9, list));
    EXPECT_TRUE(pos.GetMacroUnUsedBrother("P", 9, list));
    EXPECT_TRUE(pos.GetMacroMultiCond("P", 9, list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"KEEP@1"}));
    // GetTopMacroUsed appends, and no top node was filed, so KEEP is still the only entry.
    EXPECT_TRUE(pos.GetTopMacroUsed(list));
    EXPECT_EQ(list.size(), 1u);

    EXPECT_FALSE(pos.SetCondResult("P", 9, true));
    EXPECT_FALSE(pos.SetStartLineNum("P", 9, 1));
    EXPECT_FALSE(pos.SetFinishLineNum("P", 9, 1));
}

// Name and line simply joined would give "A12" for both nodes, and U would land under A1, the one
// filed first.
TEST(MacroUseTree, KeysSeparateNamesAndLines)
{
    // "A1" at line 2 and "A" at line 12 must not share a key.
    MacroPos pos("");
    MacroUsed a1 = Used("A1", 2);
    MacroUsed a = Used("A", 12);
    pos.AddMacroUsedChildren("", 0, a1);
    pos.AddMacroUsedChildren("", 0, a);
    MacroUsed under = Used("U", 3);
    EXPECT_TRUE(pos.AddMacroUsedChildren("A", 12, under));
    EXPECT_FALSE(pos.AddMacroUsedChildren("A", 2, under));
    MacroUsed::UsedList list;
    pos.GetMacroUsedChildren("A1", 2, list);
    EXPECT_TRUE(list.empty());
    pos.GetMacroUsedChildren("A", 12, list);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"U@3"}));
}

// Two uses of a macro on one line share the key M, 5. Both stay as top nodes, but a lookup by key
// reaches only the first, so the setters change front and leave back at its defaults.
TEST(MacroUseTree, FirstNodeUnderAKeyIsTheParent)
{
    MacroPos pos("");
    MacroUsed first = Used("M", 5);
    MacroUsed again = Used("M", 5);
    pos.AddMacroUsedChildren("", 0, first);
    pos.AddMacroUsedChildren("", 0, again);
    EXPECT_TRUE(pos.SetCondResult("M", 5, true));
    EXPECT_TRUE(pos.SetFinishLineNum("M", 5, 8));
    MacroUsed::UsedList top;
    pos.GetTopMacroUsed(top);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_TRUE(top.front()->GetCondResult());
    EXPECT_EQ(top.front()->GetFinishLineNum(), 8u);
    EXPECT_FALSE(top.back()->GetCondResult());
    EXPECT_EQ(top.back()->GetFinishLineNum(), 0u);
}

TEST(MacroUseTree, NodesTakeTheLatestDefinition)
{
    MacroPos pos("");
    EXPECT_TRUE(pos.AddMacroDef(Definition("M", "a.h", "1", 1, 5)));
    EXPECT_TRUE(pos.AddMacroDef(Definition("M", "b.h", "2", 7, 6)));
    MacroUsed used = Used("M", 10);
    pos.AddMacroUsedChildren("", 0, used);
    MacroUsed::UsedList top;
    pos.GetTopMacroUsed(top);
    ASSERT_EQ(top.size(), 1u);
    ASSERT_NE(top.front()->GetMacroDefine(), nullptr);
    EXPECT_EQ(top.front()->GetMacroDefine()->substitutionText, "2");

    // After #undef the latest entry is the removal, which carries the text
    // and attribute of the definition it ended.
    EXPECT_TRUE(pos.DelMacroDef("M", "c.c", 20));
    MacroUsed later = Used("M", 21);
    pos.AddMacroUsedChildren("M", 10, later);
    MacroUsed::UsedList children;
    pos.GetMacroUsedChildren("M", 10, children);
    ASSERT_EQ(children.size(), 1u);
    const auto undef = children.front()->GetMacroDefine();
    ASSERT_NE(undef, nullptr);
    EXPECT_EQ(undef->kind, Divuvazov::MACRO_DEFINE_UNDEF);
    EXPECT_EQ(undef->substitutionText, "2");
    EXPECT_EQ(undef->attribute, 6u);
    EXPECT_EQ(undef->fileName, "c.c");
    EXPECT_EQ(undef->lineNum, 20u);

    // A macro without definitions gives a node without one.
    MacroUsed plain = Used("N", 22);
    pos.AddMacroUsedChildren("", 0, plain);
    // Cleared because GetTopMacroUsed appends. The last entry is then N, the top node filed most
    // recently.
    top.clear();
    pos.GetTopMacroUsed(top);
    EXPECT_EQ(top.back()->GetMacroDefine(), nullptr);
}

// DelMacroDef succeeds for a name that was never defined and still stores an entry. There is no
// definition to take text or attribute from, so they are empty and 0, but the node gets this entry
// and not null as it would for a name without entries.
TEST(MacroUseTree, UndefOfAnUnknownNameHasNoText)
{
    MacroPos pos("");
    EXPECT_TRUE(pos.DelMacroDef("Q", "q.c", 3));
    MacroUsed used = Used("Q", 4);
    pos.AddMacroUsedChildren("", 0, used);
    MacroUsed::UsedList top;
    pos.GetTopMacroUsed(top);
    ASSERT_NE(top.front()->GetMacroDefine(), nullptr);
    EXPECT_EQ(top.front()->GetMacroDefine()->kind, Divuvazov::MACRO_DEFINE_UNDEF);
    EXPECT_EQ(top.front()->GetMacroDefine()->substitutionText, "");
    EXPECT_EQ(top.front()->GetMacroDefine()->attribute, 0u);
}

}  // namespace
