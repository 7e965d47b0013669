/*
 * The other tool parsers, as tables of command lines over a small folder
 * of files: object-file tools (strip, objcopy, elfedit, ranlib, the
 * elfutils, dwz, debugedit, sepdebugcrcfix), kernel and distribution tools,
 * the ARM and IAR tool chains, nasm, the copy commands, and patch in source
 * mode (whose names are checked against GNU patch itself).
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_run.h"
#include "parse/zul_parsers.h"
#include "parse_support.h"
#include "trace/zul_trace_record.h"

namespace {

using Strings = std::vector<std::string>;

struct ToolCase {
    const char* name;
    zul_cmd_parser parser;
    const char* row;
    Strings args;
    RecordDump expected;  // made false: no record
};

RecordDump record(Strings inputs, Strings outputs, Strings pairs, uint32_t flags, Strings extra = {})
{
    RecordDump r;
    r.made = true;
    r.inputs = std::move(inputs);
    r.outputs = std::move(outputs);
    r.pairs = std::move(pairs);
    r.flags = flags;
    r.extra = std::move(extra);
    return r;
}

const RecordDump kNoRecord;

/* The folder every case sees. */
void write_fixture(const ScratchDir& dir)
{
    for (const char* name : {"in.bin", "a.o", "b.o", "prog", "prog.debug", "x.axf", "lib.a", "m.ko", "key.pem",
                             "key.x509", "vmlinux", "setup.bin", "main.c", "util.cpp", "s.asm", "t.s",
                             "libfoo.so.1", "a.txt", "sub/lib.so", "sect.bin", "dbg.link"}) {
        dir.write(name);
    }
    dir.mkdir("outdir");
    dir.mkdir("bin");
}

class ZulToolParser : public ::testing::TestWithParam<ToolCase> {
protected:
    ScratchDir dir_{"zul_tools"};
};

TEST_P(ZulToolParser, RecordsTheCommandsFiles)
{
    write_fixture(dir_);
    const ToolCase& c = GetParam();
    RecordDump got = run_parser(c.parser, c.args, c.row);
    if (!c.expected.made) {
        EXPECT_FALSE(got.made) << got;
        return;
    }
    ASSERT_TRUE(got.made);
    EXPECT_EQ(got.inputs, c.expected.inputs) << got;
    EXPECT_EQ(got.outputs, c.expected.outputs) << got;
    EXPECT_EQ(got.pairs, c.expected.pairs) << got;
    EXPECT_EQ(got.extra, c.expected.extra) << got;
    EXPECT_EQ(got.flags, c.expected.flags) << got;
}

const ToolCase kObjectToolCases[] = {
    {"strip_output", zul_parse_strip_cmd, "strip", {"strip", "-o", "out.bin", "in.bin"}, record({}, {}, {"in.bin>out.bin"}, 0)},
    {"strip_output_file_long", zul_parse_strip_cmd, "strip", {"strip", "--output-file", "o.bin", "-R", "a.o", "in.bin"},
     record({}, {}, {"in.bin>o.bin"}, 0)},
    {"strip_in_place", zul_parse_strip_cmd, "strip", {"strip", "--strip-debug", "a.o", "b.o", "gone.o"},
     record({}, {}, {"a.o>a.o", "b.o>b.o"}, ZUL_TRACE_IN_PLACE)},
    {"objcopy_output", zul_parse_objcopy_cmd, "objcopy", {"objcopy", "-O", "binary", "prog", "new.bin"},
     record({"prog"}, {"new.bin"}, {}, 0)},
    {"objcopy_existing_output", zul_parse_objcopy_cmd, "objcopy", {"objcopy", "--only-keep-debug", "prog", "prog.debug"},
     record({"prog", "prog.debug"}, {"prog.debug"}, {}, ZUL_TRACE_IN_PLACE)},
    {"objcopy_sections", zul_parse_objcopy_cmd, "objcopy",
     {"objcopy", "--add-section", ".s=sect.bin", "--add-gnu-debuglink=dbg.link", "--dump-section", ".t=dump.bin",
      "--update-section", ".u", "a.o", "in.bin", "new.o"},
     record({"sect.bin", "dbg.link", "a.o", "in.bin"}, {"new.o", "dump.bin"}, {}, 0)},
    {"objcopy_no_output", zul_parse_objcopy_cmd, "objcopy", {"objcopy", "in.bin", "--strip-all"}, kNoRecord},
    {"elfedit_last_file", zul_parse_elfedit_cmd, "elfedit", {"elfedit", "--output-osabi", "linux", "a.o", "b.o"},
     record({}, {}, {"b.o>a.o", "b.o>b.o"}, 0)},
    {"ranlib", zul_parse_ranlib_cmd, "ranlib", {"ranlib", "--plugin", "a.o", "lib.a"}, record({}, {}, {"lib.a>lib.a"}, 1)},
    {"eu_strip_output_and_debug", zul_parse_eu_strip_cmd, "eu-strip", {"eu-strip", "-f", "prog.dbg", "-o", "s.out", "prog"},
     record({"prog"}, {"prog.dbg"}, {"prog>s.out"}, ZUL_TRACE_IN_PLACE)},
    {"eu_strip_debug_in_place", zul_parse_eu_strip_cmd, "eu-strip", {"eu-strip", "-f", "prog.dbg", "prog"},
     record({"prog"}, {"prog.dbg", "prog"}, {}, ZUL_TRACE_IN_PLACE)},
    {"eu_strip_plain", zul_parse_eu_strip_cmd, "eu-strip", {"eu-strip", "--remove-section", "a.o", "b.o"},
     record({}, {}, {"b.o>b.o"}, ZUL_TRACE_IN_PLACE)},
    {"eu_elfcompress", zul_parse_eu_elfcompress_cmd, "eu-elfcompress", {"eu-elfcompress", "-t", "zlib", "--output=c.o", "a.o"},
     record({}, {}, {"a.o>c.o"}, 0)},
    {"eu_unstrip_folder", zul_parse_eu_unstrip_cmd, "eu-unstrip", {"eu-unstrip", "-d", "outdir", "prog", "prog.debug"},
     record({"prog", "prog.debug"}, {"outdir/prog"}, {}, 0)},
    {"eu_unstrip_in_place", zul_parse_eu_unstrip_cmd, "eu-unstrip", {"eu-unstrip", "-n", "prog", "prog.debug"},
     record({"prog", "prog.debug"}, {"prog.debug"}, {}, ZUL_TRACE_IN_PLACE)},
    {"eu_unstrip_too_few", zul_parse_eu_unstrip_cmd, "eu-unstrip", {"eu-unstrip", "prog", "prog.debug"}, kNoRecord},
    {"dwz_output", zul_parse_dwz_cmd, "dwz", {"dwz", "-o", "out.dwz", "prog"}, record({}, {}, {"prog>out.dwz"}, 0)},
    {"dwz_multifile", zul_parse_dwz_cmd, "dwz", {"dwz", "-m", "common.debug", "a.o", "b.o"},
     record({}, {"common.debug"}, {"a.o>a.o", "b.o>b.o"}, ZUL_TRACE_IN_PLACE | ZUL_TRACE_MULTIFILE)},
    {"sepdebugcrcfix", zul_parse_sepdebugcrcfix_cmd, "sepdebugcrcfix", {"sepdebugcrcfix", "outdir", "prog.debug"},
     record({}, {}, {"prog.debug>prog.debug"}, ZUL_TRACE_IN_PLACE)},
    {"debugedit", zul_parse_debugedit_cmd, "debugedit", {"debugedit", "-b", "/build", "-d", "/src", "prog"},
     record({}, {}, {"prog>prog"}, ZUL_TRACE_IN_PLACE)},
};
INSTANTIATE_TEST_SUITE_P(ObjectTools, ZulToolParser, ::testing::ValuesIn(kObjectToolCases),
                         [](const ::testing::TestParamInfo<ToolCase>& info) { return info.param.name; });

const ToolCase kKernelAndVendorCases[] = {
    {"sortextable", zul_parse_sortextable_cmd, "sortextable", {"sortextable", "vmlinux", "@x", "-v"},
     record({}, {}, {"vmlinux>vmlinux"}, ZUL_TRACE_IN_PLACE)},
    {"recordmcount", zul_parse_recordmcount_cmd, "recordmcount", {"recordmcount", "-w", "a.o", "b.o"},
     record({}, {}, {"a.o>a.o", "b.o>b.o"}, ZUL_TRACE_IN_PLACE)},
    {"boot_image_builder", zul_parse_build_cmd, "build", {"arch/x86/boot/tools/build", "setup.bin", "vmlinux", "gone", "bzImage"},
     record({"setup.bin", "vmlinux"}, {"bzImage"}, {}, 0)},
    {"other_build_program", zul_parse_build_cmd, "build", {"./build", "setup.bin", "out"}, kNoRecord},
    {"pesign", zul_parse_pesign_cmd, "pesign", {"pesign", "--in=vmlinux", "-o", "signed", "-s"},
     record({}, {}, {"vmlinux>signed"}, 0)},
    {"perl_sign_file", zul_parse_perl_cmd, "perl", {"perl", "./scripts/sign-file", "sha512", "key.pem", "key.x509", "m.ko"},
     record({"key.pem", "key.x509", "m.ko"}, {"m.ko"}, {}, 0)},
    {"perl_other_script", zul_parse_perl_cmd, "perl", {"perl", "gen.pl", "a.o"}, kNoRecord},
    {"armcc_compile", zul_parse_armcc_cmd, "armcc", {"armcc", "-c", "--cpu", "Cortex-M4", "main.c", "util.cpp"},
     record({}, {}, {"main.c>main.o", "util.cpp>util.o"}, ZUL_TRACE_IN_PLACE)},
    {"armcc_output_dir", zul_parse_armcc_cmd, "armcc", {"armcc", "-S", "--output_dir=outdir", "main.c"},
     record({}, {}, {"main.c>outdir/main.s"}, ZUL_TRACE_IN_PLACE)},
    {"armcc_output", zul_parse_armcc_cmd, "armcc", {"armcc", "-c", "main.c", "a.o", "-o", "m.o"},
     record({"main.c"}, {"m.o"}, {}, ZUL_TRACE_COMPILER_OUT)},
    {"armasm", zul_parse_armasm_cmd, "armasm", {"armasm", "t.s", "-o", "t.o"}, kNoRecord},
    {"armlink", zul_parse_armlink_cmd, "armlink", {"armlink", "--output=x.axf", "--feedback=fb.txt", "a.o", "lib.a", "prog"},
     record({"a.o", "lib.a"}, {"x.axf", "fb.txt"}, {}, 0)},
    {"fromelf", zul_parse_fromelf_cmd, "fromelf", {"fromelf", "--bin", "--output", "x.bin", "x.axf"},
     record({}, {}, {"x.axf>x.bin"}, 0)},
    {"fromelf_folder_and_member", zul_parse_fromelf_cmd, "fromelf", {"fromelf", "-c", "--output=outdir", "lib.a(a.o)"},
     record({}, {}, {"lib.a>outdir/lib.a"}, 0)},
    {"iccarm", zul_parse_iccarm_cmd, "iccarm", {"iccarm", "--debug", "main.c", "-D", "a.o", "-o", "main.o", "--cpu=Cortex-M7"},
     record({"main.c"}, {"main.o"}, {}, 0)},
    {"iarchive", zul_parse_iarchive_cmd, "iarchive", {"iarchive", "a.o", "b.o", "gone.o", "-o", "lib.a"},
     record({"lib.a", "b.o", "a.o"}, {"lib.a"}, {}, 0)},
    {"nasm_output", zul_parse_nasm_cmd, "nasm", {"nasm", "-f", "elf64", "-MG", "s.asm", "-o", "s.o"},
     record({"s.asm"}, {"s.o"}, {}, ZUL_TRACE_COMPILER_OUT)},
    {"nasm_format_names_output", zul_parse_nasm_cmd, "nasm", {"nasm", "-felf64", "s.asm", "a.o"},
     record({}, {}, {"s.asm>s.o"}, ZUL_TRACE_IN_PLACE)},
    {"nasm_default_binary", zul_parse_nasm_cmd, "nasm", {"nasm", "t.s"}, record({}, {}, {"t.s>t"}, ZUL_TRACE_IN_PLACE)},
    {"nasm_windows_object", zul_parse_nasm_cmd, "nasm", {"nasm", "-f", "win64", "s.asm"},
     record({}, {}, {"s.asm>s.obj"}, ZUL_TRACE_IN_PLACE)},
};
INSTANTIATE_TEST_SUITE_P(KernelAndVendorTools, ZulToolParser, ::testing::ValuesIn(kKernelAndVendorCases),
                         [](const ::testing::TestParamInfo<ToolCase>& info) { return info.param.name; });

const ToolCase kCopyCases[] = {
    {"cp_library_version", zul_prase_cp_cmd, "cp", {"cp", "-a", "libfoo.so.1", "libfoo.so"},
     record({"libfoo.so.1"}, {"libfoo.so"}, {}, 0)},
    {"cp_text_file", zul_prase_cp_cmd, "cp", {"cp", "a.txt", "b.txt"}, kNoRecord},
    {"cp_program", zul_prase_cp_cmd, "cp", {"cp", "prog", "prog2"}, record({"prog"}, {"prog2"}, {}, 0)},
    {"mv_same_base_name", zul_prase_cp_cmd, "mv", {"mv", "sub/lib.so", "lib.so"}, kNoRecord},
    {"ln_into_folder", zul_prase_cp_cmd, "ln", {"ln", "-s", "prog", "bin"}, kNoRecord},
    {"cp_with_suffix", zul_prase_cp_cmd, "cp", {"cp", "--suffix=.bak", "prog", "prog2"}, kNoRecord},
    {"cp_three_operands", zul_prase_cp_cmd, "cp", {"cp", "a.o", "b.o", "bin"}, kNoRecord},
    {"install_strip_into_folder", zul_prase_cp_cmd, "install", {"install", "-s", "-m", "755", "prog", "bin"},
     record({"prog"}, {"bin/prog"}, {}, 0)},
    {"install_strip_target_directory", zul_prase_cp_cmd, "install", {"install", "--strip", "-t", "bin/", "prog"},
     record({"prog"}, {"bin/prog"}, {}, 0)},
    {"install_strip_renamed", zul_prase_cp_cmd, "install", {"install", "-s", "a.txt", "b.txt"},
     record({"a.txt"}, {"b.txt"}, {}, 0)},
    {"cp_s_is_no_strip", zul_prase_cp_cmd, "cp", {"cp", "-s", "a.txt", "b.txt"}, kNoRecord},
};
INSTANTIATE_TEST_SUITE_P(CopyTools, ZulToolParser, ::testing::ValuesIn(kCopyCases),
                         [](const ::testing::TestParamInfo<ToolCase>& info) { return info.param.name; });

/* patch in source mode, with GNU patch applying the same patch as the
 * oracle of which files a patch changes. */
class ZulPatchParser : public ::testing::Test {
protected:
    RecordDump parse(const Strings& args) { return run_parser(zul_parse_patch_cmd, args, "patch"); }

    /* Runs the parser with standard input redirected from a file. */
    RecordDump parse_from_stdin(const Strings& args, const std::string& file)
    {
        int saved = dup(STDIN_FILENO);
        int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        dup2(fd, STDIN_FILENO);
        close(fd);
        RecordDump r = parse(args);
        dup2(saved, STDIN_FILENO);
        close(saved);
        return r;
    }

    ScratchDir dir_{"zul_patch"};
};

TEST_F(ZulPatchParser, NamesAsGnuPatchReadsThem)
{
    dir_.write("old/src/x.c", "one\n");
    dir_.write("new/src/x.c", "two\n");
    dir_.write("old/my file.c", "one\n");
    dir_.write("new/my file.c", "two\n");
    dir_.write("new/added.c", "new\n");
    ChildResult diff = run_plain({"sh", "-c",
                                  "diff -ruN old new > change.patch; "
                                  "sed -i -e 's|^--- \\(\"\\?\\)old/|--- \\1a/|' "
                                  "-e 's|^+++ \\(\"\\?\\)new/|+++ \\1b/|' change.patch"});
    ASSERT_EQ(diff.status, 0) << diff.err;
    ASSERT_EQ(run_plain({"grep", "-c", "^--- \"a/my file.c\"", "change.patch"}).out, "1\n");
    RecordDump r = parse({"patch", "-p1", "-i", "change.patch"});
    EXPECT_EQ(r.pairs, (Strings{"->added.c", "->my file.c", "->src/x.c"})) << r;
    EXPECT_EQ(r.extra, Strings{"change.patch"});
    EXPECT_EQ(r.flags, ZUL_TRACE_SOURCE_MODE);
    // The same names are the files GNU patch changes.
    dir_.write("tree/src/x.c", "one\n");
    dir_.write("tree/my file.c", "one\n");
    ChildResult applied = run_plain({"sh", "-c", "cd tree && patch -p1 -s -i ../change.patch && ls -R"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_NE(applied.out.find("added.c"), std::string::npos);
}

TEST_F(ZulPatchParser, StripCountsStandardInputAndQuotedNames)
{
    dir_.write("git.patch",
               "diff --git a/src/x.c b/src/x.c\n"
               "--- a/src/x.c\n"
               "+++ b/src/x.c\n"
               "@@ -1 +1 @@\n"
               "--- not a header\n"
               "diff --git \"a/it\\047s\\tq.c\" \"b/it\\047s\\tq.c\"\n"
               "--- \"a/it\\047s\\tq.c\"\n"
               "+++ \"b/it\\047s\\tq.c\"\n"
               "--- a/gone.c\r\n"
               "+++ /dev/null\r\n");
    EXPECT_EQ(parse({"patch", "--strip=1", "-i", "git.patch"}).pairs, (Strings{"->src/x.c", "->it's\tq.c", "->gone.c"}));
    EXPECT_EQ(parse({"patch", "-i", "git.patch"}).pairs, (Strings{"->a/src/x.c", "->a/it's\tq.c", "->a/gone.c"}));
    EXPECT_EQ(parse({"patch", "-p", "2", "-i", "git.patch"}).pairs, Strings{"->x.c"});
    RecordDump piped = parse_from_stdin({"patch", "-Np1"}, "git.patch");
    EXPECT_EQ(piped.pairs, (Strings{"->src/x.c", "->it's\tq.c", "->gone.c"})) << piped;
    EXPECT_EQ(piped.extra, Strings{dir_.path() + "/git.patch"});
    EXPECT_FALSE(parse_from_stdin({"patch", "-p1"}, "/dev/null").made);
    EXPECT_FALSE(parse({"patch", "-i", "missing.patch"}).made);
}

}  // namespace
