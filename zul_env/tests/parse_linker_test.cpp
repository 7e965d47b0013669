/*
 * The linker and the archiver: inputs of ld with libraries resolved along
 * -L folders (.so before .a, ":FILE"), linker scripts with INPUT, GROUP and
 * SEARCH_DIR (also the system's own libc.so script), the map options; the
 * key letters of ar.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "parse/zul_parsers.h"
#include "parse_support.h"
#include "trace/zul_trace_record.h"

namespace {

using Strings = std::vector<std::string>;

const char kElfHead[] = "\177ELF fake library";
const char kArchiveHead[] = "!<arch>\nfake archive";

class ZulLdParser : public ::testing::Test {
protected:
    RecordDump parse(const Strings& args) { return run_parser(zul_parse_ld_cmd, args, "ld"); }
    ScratchDir dir_{"zul_ld"};
    std::string root_ = dir_.path();
};

TEST_F(ZulLdParser, LibrariesResolveAlongTheFolders)
{
    dir_.write("main.o");
    dir_.write("opt/l/libfoo.so", kElfHead);
    dir_.write("opt/l/libfoo.a", kArchiveHead);
    dir_.write("opt/m/libbar.a", kArchiveHead);
    dir_.write("opt/m/exact.lib", kArchiveHead);
    RecordDump both = parse({"ld", "-o", "app", "main.o", "-L" + root_ + "/opt/l", "-lfoo", "-L", "opt/m",
                             "-l", "bar", "--library=:exact.lib", "-lnothere", "-lfoo"});
    EXPECT_EQ(both.outputs, Strings{"app"}) << both;
    EXPECT_EQ(both.inputs, (Strings{"main.o", root_ + "/opt/l/libfoo.so", "opt/m/libbar.a", "opt/m/exact.lib"}));
    unlink("opt/l/libfoo.so");
    EXPECT_EQ(parse({"ld", "-o", "app", "main.o", "-Lopt/l", "-lfoo"}).inputs, (Strings{"main.o", "opt/l/libfoo.a"}));
}

TEST_F(ZulLdParser, StaticLinksTakeTheArchives)
{
    dir_.write("main.o");
    dir_.write("opt/l/libfoo.so", kElfHead);
    dir_.write("opt/l/libfoo.a", kArchiveHead);
    dir_.write("opt/l/libbar.so", kElfHead);
    dir_.write("opt/l/libonly.so", kElfHead);
    dir_.write("opt/l/libbaz.so", kElfHead);
    dir_.write("opt/l/libbaz.a", kArchiveHead);
    // -Bstatic holds up to -Bdynamic; a library without an archive is not
    // taken; -L folders named later still count.
    RecordDump mixed = parse({"ld", "-o", "app", "main.o", "-Bstatic", "-lfoo", "-lonly", "-Bdynamic", "-lbar",
                              "-dn", "-lbaz", "-L", "opt/l"});
    EXPECT_EQ(mixed.inputs, (Strings{"main.o", "opt/l/libfoo.a", "opt/l/libbar.so", "opt/l/libbaz.a"})) << mixed;
    // The C library of a static link, as gcc -static asks for it.
    const std::string folder = "/usr/lib/x86_64-linux-gnu";
    RecordDump libc = parse({"ld", "-static", "-o", "app", "main.o", "-L" + folder, "--start-group", "-lgcc_eh",
                             "-lc", "--end-group"});
    EXPECT_EQ(libc.inputs, (Strings{"main.o", folder + "/libc.a"})) << libc;
}

TEST_F(ZulLdParser, ScriptsNameInputsLibrariesAndFolders)
{
    dir_.write("a.o");
    dir_.write("b.o");
    dir_.write("lib/libx.so", kElfHead);
    dir_.write("lib/liby.a", kArchiveHead);
    dir_.write("lib/member.o");
    dir_.write("link.ld",
               "/* a script */\n"
               "SEARCH_DIR(lib)\n"
               "  INPUT(a.o, -lx " + root_ + "/b.o /missing/abs.o member.o)\n"
               "GROUP ( -ly AS_NEEDED ( a.o ) )\n"
               "* INPUT(ignored.o)\n"
               "SECTIONS { .text : { *(.text) } }\n");
    RecordDump scripted = parse({"ld", "-T", "link.ld", "-o", "out.elf"});
    EXPECT_EQ(scripted.inputs, (Strings{"a.o", "lib/libx.so", root_ + "/b.o", "lib/member.o", "lib/liby.a"}))
        << scripted;
}

TEST_F(ZulLdParser, ALibraryThatIsAScriptIsReadInTurn)
{
    // The system's libm.so (or libc.so) is a GROUP script naming the real
    // libraries by absolute path.
    const std::string folder = "/usr/lib/x86_64-linux-gnu";
    RecordDump libm = parse({"ld", "-o", "app", "-L" + folder, "-lm"});
    ASSERT_FALSE(libm.inputs.empty()) << libm;
    EXPECT_EQ(libm.inputs[0], folder + "/libm.so");
    EXPECT_GE(libm.inputs.size(), 2u) << libm;
    for (size_t i = 1; i < libm.inputs.size(); ++i) {
        EXPECT_EQ(libm.inputs[i].rfind("/lib", 0), 0u) << libm.inputs[i];
    }
}

TEST_F(ZulLdParser, WhatIsNotAnInput)
{
    dir_.write("main.o");
    dir_.write("x.d");
    dir_.write("ver.map");
    dir_.write("old.map");
    RecordDump r = parse({"ld", "-o", "app", "-MD", "x.d", "main.o", "-Map", "old.map", "-soname", "x.so", "-z",
                          "ver.map", "--version-script=ver.map", "/tmp/ccTEMP.o", "-L=/sysroot/lib", "-L$SYSROOT/lib"});
    EXPECT_EQ(r.inputs, Strings{"main.o"}) << r;
    EXPECT_FALSE(parse({"ld", "main.o"}).made);
    EXPECT_FALSE(parse({"ld", "main.o", "-o", "/dev/null"}).made);
    EXPECT_EQ(parse({"ld", "main.o", "--output=a.out"}).outputs, Strings{"a.out"});
}

TEST_F(ZulLdParser, ResponseFilesAndTheMapFolder)
{
    dir_.write("main.o");
    dir_.write("opts", "-o app main.o -Map=user.map");
    dir_.mkdir("maps");
    setenv("ZUL_LD_MAP_PATH", (root_ + "/maps").c_str(), 1);
    Strings args = {"ld", "@opts"};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    struct zul_trace_cmd row = {};
    row.name = "ld";
    zul_parse_ld_cmd(2, argv.data(), &row);
    unsetenv("ZUL_LD_MAP_PATH");
    RecordDump r = dump_record(row.state.trace);
    EXPECT_EQ(r.inputs, Strings{"main.o"}) << r;
    EXPECT_STREQ(row.state.ld_map_dir, (root_ + "/maps").c_str());
    EXPECT_STREQ(row.state.user_map_file, "user.map");
    zul_free_trace_info(row.state.trace);
    free(row.state.ld_map_dir);
    free(row.state.user_map_file);
}

/* An ar command line and the record it gives, as text. */
struct ArCase {
    const char* name;
    const char* command;
    const char* expected;
};

class ZulArParser : public ::testing::TestWithParam<ArCase> {
protected:
    ScratchDir dir_{"zul_ar"};
};

TEST_P(ZulArParser, KeyLetters)
{
    dir_.write("libx.a", kArchiveHead);
    dir_.write("a.o");
    dir_.write("b.o");
    EXPECT_EQ(record_text(run_parser(zul_parse_ar_cmd, split_words(GetParam().command), "ar")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ar, ZulArParser,
    ::testing::Values(
        ArCase{"replace_in_existing", "ar rcs libx.a a.o b.o",
               "in{libx.a, a.o, b.o} out{libx.a} pairs{} extra{} flags 1"},
        ArCase{"new_archive", "ar qc new.a a.o gone.o",
               "in{a.o} out{new.a} pairs{} extra{} flags 0"},
        ArCase{"dash_letters", "ar -r -c libx.a a.o",
               "in{libx.a, a.o} out{libx.a} pairs{} extra{} flags 1"},
        ArCase{"options_and_plugin", "ar --plugin p.so -X32_64 --target=elf crs libx.a b.o",
               "in{libx.a, b.o} out{libx.a} pairs{} extra{} flags 1"},
        ArCase{"index_only", "ar s libx.a",
               "in{libx.a} out{libx.a} pairs{} extra{} flags 1"},
        ArCase{"relative_member_before_archive", "ar rb a.o libx.a b.o",
               "in{libx.a, b.o} out{libx.a} pairs{} extra{} flags 1"},
        ArCase{"extract", "ar x libx.a a.o c.o",
               "in{libx.a} out{a.o, c.o} pairs{} extra{} flags 0"},
        ArCase{"extract_counted", "ar xN 2 libx.a a.o",
               "in{libx.a} out{a.o} pairs{} extra{} flags 0"},
        ArCase{"list_records_nothing", "ar t libx.a",
               "no record"},
        ArCase{"no_files", "ar rcs",
               "no record"}),
    [](const ::testing::TestParamInfo<ArCase>& info) { return info.param.name; });

}  // namespace
