// Type checks of the parameter file's entries.
#include "tessel/ParamFile.h"
#include "tessel/PreProcess.h"

#include <gtest/gtest.h>

using tessel::ParamEntry;
using tessel::ParamFile;
using json = nlohmann::ordered_json;

// Checks how one JSON list becomes a ParamEntry, purely by the position of its items, and which
// exact text is thrown when the list is too short or an item has the wrong type. The customized
// macros arrive as one string, which PreProcess::split_customized later cuts into names; the last
// test fixes what happens to empty pieces.
TEST(ParamFile, ReadsTheItemsByPosition)
{
    json seven = json::parse(R"(["s.c", ["inc"], ["A=1", "B"], "/ws", "scan", "/out", "M1;M2"])");
    ParamEntry entry = ParamFile::entry("s.c", seven);
    EXPECT_EQ(entry.source, "s.c");
    EXPECT_EQ(entry.include_paths, std::vector<std::string>{"inc"});
    EXPECT_EQ(entry.macro_defs, (std::vector<std::string>{"A=1", "B"}));
    EXPECT_EQ(entry.workspace_root, "/ws");
    EXPECT_EQ(entry.work_folder_name, "scan");
    EXPECT_EQ(entry.out_path, "/out");
    EXPECT_EQ(entry.customized_macros, "M1;M2");

    // Item 6 counts only in a list of exactly seven items.
    json eight = json::parse(R"(["s.c", [], [], "/ws", "scan", "/out", "M1", "extra"])");
    // "M1" stands at index 6, but with eight items it is ignored and the field stays empty.
    EXPECT_EQ(ParamFile::entry("k", eight).customized_macros, "");
    // Six items are the minimum, and an empty output path is accepted at this stage because only
    // its type is checked.
    json six = json::parse(R"(["s.c", [], [], "/ws", "scan", ""])");
    EXPECT_EQ(ParamFile::entry("k", six).out_path, "");
}

// The full texts are compared because the driver prints them on its standard output, where the
// protocol tests expect them word for word.
TEST(ParamFile, RefusesValuesOfTheWrongShape)
{
    struct Case {
        const char* value;
        const char* message;
    } cases[] = {
        {R"("s.c")", "The value of the entry 'k' is not a list."},
        {R"({"a": 1})", "The value of the entry 'k' is not a list."},
        {R"(["s.c", [], [], "/ws", "scan"])", "The entry 'k' has 5 items; at least 6 are needed."},
        {R"([])", "The entry 'k' has 0 items; at least 6 are needed."},
        {R"([1, [], [], "/ws", "scan", "/out"])", "Item 0 of the entry 'k' is not a string."},
        {R"(["s.c", "inc", [], "/ws", "scan", "/out"])", "Item 1 of the entry 'k' is not a list of strings."},
        {R"(["s.c", [], ["A", 2], "/ws", "scan", "/out"])", "Item 2 of the entry 'k' is not a list of strings."},
        {R"(["s.c", [], "A=1", "/ws", "scan", "/out"])", "Item 2 of the entry 'k' is not a list of strings."},
        {R"(["s.c", [], [], null, "scan", "/out"])", "Item 3 of the entry 'k' is not a string."},
        {R"(["s.c", [], [], "/ws", ["scan"], "/out"])", "Item 4 of the entry 'k' is not a string."},
        {R"(["s.c", [], [], "/ws", "scan", 0])", "Item 5 of the entry 'k' is not a string."},
        {R"(["s.c", [], [], "/ws", "scan", "/out", ["M"]])", "Item 6 of the entry 'k' is not a string."},
    };
    for (const Case& c : cases) {
        try {
            ParamFile::entry("k", json::parse(c.value));
            // Reached only if the value was accepted. An exception of the JSON library's own type
            // is no runtime_error, so it would escape the handler below and fail the test as well.
            ADD_FAILURE() << "accepted " << c.value;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message) << c.value;
        }
    }
}

TEST(PreProcess, SplitsCustomizedMacrosAtRunsOfSemicolons)
{
    using V = std::vector<std::string>;
    // A run of semicolons separates only once, so ";;" adds no empty name, but the end after the
    // last ";" does.
    EXPECT_EQ(tessel::PreProcess::split_customized("MY_X86;;OTHER;"), (V{"MY_X86", "OTHER", ""}));
    EXPECT_EQ(tessel::PreProcess::split_customized(";A"), (V{"", "A"}));
    EXPECT_EQ(tessel::PreProcess::split_customized("A"), (V{"A"}));
    // The whole text is a single separator with an empty piece before it and another after it,
    // which gives two names and not four.
    EXPECT_EQ(tessel::PreProcess::split_customized(";;;"), (V{"", ""}));
}
