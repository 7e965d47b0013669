/*
 * Template commands (the template file's sections, key lines and their
 * edge cases, the command-line rules) and the tool table.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "parse/zul_parsers.h"
#include "parse/zul_template.h"
#include "parse_support.h"

namespace {

using Strings = std::vector<std::string>;

// Copies the parsed words into a vector so that a test can compare a whole list in one check. Only
// the first count entries are read, so a count of 0 gives an empty vector whatever items points
// to.
Strings items(const struct zul_template_args& args)
{
    Strings found;
    for (int i = 0; i < args.count; ++i) {
        found.emplace_back(args.items[i]);
    }
    return found;
}

// Gives each test its own template file, named by ZUL_TRACE_TEMPLATE, and an unloaded
// configuration on both sides of the test.
class ZulTemplate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The loaded section lives in the global g_zul_template_conf and a successful lookup is
        // remembered, so a section left by an earlier test in this process would answer for the
        // next one.
        zul_free_template_cfg();
        dir_.write("tools.tpl",
                   "# tools traced by their template\n"
                   "[other]\n"
                   "output_short_args=-x\n"
                   "  [t]\n"
                   "output_short_args =-wrong\n"
                   "output_short_args=-o   -O\n"
                   "output_short_args=-later\n"
                   "output_long_args=\t--out \n"
                   "input_short_args=NULL\n"
                   "input_long_args=--in --src\n"
                   "ignore_args=-v in.dat.bak\n"
                   "parent_process=make\n"
                   "ab\n"
                   "[t2]\r\n"
                   "input_short_args=-i\r\n"
                   "[spaced] \n"
                   "ignore_args=x\n");
        // The last argument 1 replaces a value inherited from the caller's environment.
        setenv("ZUL_TRACE_TEMPLATE", (dir_.path() + "/tools.tpl").c_str(), 1);
    }
    void TearDown() override
    {
        zul_free_template_cfg();
        unsetenv("ZUL_TRACE_TEMPLATE");
    }

    ScratchDir dir_{"zul_template"};
};

TEST_F(ZulTemplate, ReadsTheSectionOfTheTool)
{
    // ASSERT, because the checks below mean nothing unless the section was loaded. Its header "
    // [t]" is indented: blanks before the bracket are accepted.
    ASSERT_EQ(zul_is_template_cmd("t"), 0);
    EXPECT_STREQ(g_zul_template_conf.name, "t");
    // The line with blanks before '=' is no key line; the first real one
    // counts, a later one does not.
    EXPECT_EQ(items(g_zul_template_conf.output_short_args), (Strings{"-o", "-O"}));
    EXPECT_EQ(items(g_zul_template_conf.output_long_args), Strings{"--out"});
    // The value NULL stands for an empty list, not for a word "NULL".
    EXPECT_EQ(items(g_zul_template_conf.input_short_args), Strings{});
    EXPECT_EQ(items(g_zul_template_conf.input_long_args), (Strings{"--in", "--src"}));
    EXPECT_EQ(items(g_zul_template_conf.ignore_args), (Strings{"-v", "in.dat.bak"}));
    EXPECT_EQ(items(g_zul_template_conf.parent_process), Strings{"make"});
    // Read once per process: another name is not looked up again.
    EXPECT_EQ(zul_is_template_cmd("other"), -1);
}

TEST_F(ZulTemplate, SectionNamesMatchExactly)
{
    // The header in the file is "[spaced] " with a blank at its end, and that is enough for no
    // match. None of these failed lookups is remembered, so t2 can still be loaded below.
    EXPECT_EQ(zul_is_template_cmd("spaced"), -1);
    EXPECT_EQ(zul_is_template_cmd("missing"), -1);
    // -2 means the file was read but has no such section, -1 that the file could not be read.
    EXPECT_EQ(zul_read_template_conf((dir_.path() + "/tools.tpl").c_str(), "missing"), -2);
    EXPECT_EQ(zul_read_template_conf("/nonexistent.tpl", "t"), -1);
    ASSERT_EQ(zul_is_template_cmd("t2"), 0);
    // The section t2 has CRLF line ends; the carriage return must not stay in "-i".
    EXPECT_EQ(items(g_zul_template_conf.input_short_args), Strings{"-i"});
}

TEST_F(ZulTemplate, TemplateFileVariable)
{
    char path[4096];
    EXPECT_EQ(zul_get_templatefile(path, sizeof path), 0);
    EXPECT_EQ(path, dir_.path() + "/tools.tpl");
    // Eight bytes cannot hold the path, which gives -1 like an empty variable; a path that names
    // no file gives 1 instead.
    EXPECT_EQ(zul_get_templatefile(path, 8), -1);
    setenv("ZUL_TRACE_TEMPLATE", (dir_.path() + "/none.tpl").c_str(), 1);
    EXPECT_EQ(zul_get_templatefile(path, sizeof path), 1);
    EXPECT_EQ(zul_is_template_cmd("t"), -1);
    setenv("ZUL_TRACE_TEMPLATE", "", 1);
    EXPECT_EQ(zul_get_templatefile(path, sizeof path), -1);
}

TEST_F(ZulTemplate, CommandLineRules)
{
    ASSERT_EQ(zul_is_template_cmd("t"), 0);
    dir_.write("in.dat");
    dir_.write("in.dat.bak");
    dir_.write("src.c");
    // out.bin, x.bin and in.dat follow output options, so they count as outputs, even those not on
    // disk. The bare in.dat is an input too. missing.c does not exist and is dropped, in.dat.bak
    // exists but is in ignore_args, and src.c is listed once though it appears twice.
    RecordDump r = run_parser(zul_parse_template_cmd,
                              {"t", "-o", "out.bin", "in.dat", "--out=x.bin", "-O", "in.dat", "--in=src.c",
                               "--src=missing.c", "-v", "in.dat.bak", "-i", "src.c"},
                              "template");
    EXPECT_EQ(r.outputs, (Strings{"out.bin", "x.bin", "in.dat"})) << r;
    EXPECT_EQ(r.inputs, (Strings{"in.dat", "src.c"})) << r;
    EXPECT_TRUE(r.pairs.empty());
    // A null last argument gives -1 even though --out is in the list; so does an empty list passed
    // as 0 and null.
    EXPECT_EQ(zul_is_in_long_args_arr("--out", 1, g_zul_template_conf.output_long_args.items, nullptr), -1);
    EXPECT_EQ(zul_is_in_short_args_arr("-o", 0, nullptr), -1);
}

TEST(ZulToolTable, RowsByExactName)
{
    // ASSERT, because the next lines dereference the row.
    ASSERT_NE(get_compile_parse_cmd("gcc"), nullptr);
    EXPECT_EQ(get_compile_parse_cmd("gcc")->parse, zul_parse_gcc_cmd);
    EXPECT_EQ(get_compile_parse_cmd("eu-strip")->parse, zul_parse_eu_strip_cmd);
    EXPECT_EQ(get_compile_parse_cmd("ld.gold")->parse, zul_parse_ld_cmd);
    EXPECT_EQ(get_compile_parse_cmd("install")->parse, zul_prase_cp_cmd);
    // A row may exist without a parser, so callers have to test parse as well as the row itself.
    EXPECT_EQ(get_compile_parse_cmd("collect2")->parse, nullptr);
    EXPECT_EQ(get_compile_parse_cmd("ocamlopt.opt")->parse, nullptr);
    EXPECT_EQ(get_compile_parse_cmd("GCC"), nullptr);
    EXPECT_EQ(get_compile_parse_cmd("gcc-12"), nullptr);
    EXPECT_EQ(get_compile_parse_cmd(""), nullptr);
    EXPECT_EQ(get_compile_parse_cmd(nullptr), nullptr);
    EXPECT_STREQ(g_trace_compile_group[0].name, "gcc");
    // Ties ZUL_TOOL_TABLE_ROWS to the table: a row added after ccache, or a wrong count, fails
    // here.
    EXPECT_STREQ(g_trace_compile_group[ZUL_TOOL_TABLE_ROWS - 1].name, "ccache");
    EXPECT_EQ(g_trace_template_cmd.parse, zul_parse_template_cmd);
    EXPECT_EQ(g_trace_build_default.parse, nullptr);
}

TEST(ZulToolTable, ResetReleasesEveryRowsState)
{
    // The row points into the shared table, which is why the reset below is visible through it.
    struct zul_trace_cmd* row = get_compile_parse_cmd("strip");
    ASSERT_NE(zul_init_trace_info(row, "x.o"), nullptr);
    // Set to something other than 0 so that the reset of the number can be seen.
    row->state.cmd_id = 7;
    zul_reset_tool_table();
    EXPECT_EQ(row->state.trace, nullptr);
    EXPECT_EQ(row->state.cmd_id, 0);
}

}  // namespace
