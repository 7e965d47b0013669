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

/* One command line (words separated by blanks) and the record it gives,
 * as the record's text (null: no record). */
struct ToolCase {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores.
    const char* name;
    zul_cmd_parser parser;
    // The tool table's row given to run_parser. It can differ from the first word of the command:
    // the row "build" goes with arch/x86/boot/tools/build.
    const char* row;
    // Split at blanks with no quoting, so no argument here can contain a blank.
    const char* command;
    // Compared as one string, so the order of names inside each pair of braces counts too.
    const char* expected;
};

/* The folder every case sees. */
void write_fixture(const ScratchDir& dir)
{
    // Existence on disk decides many results: gone.o, for instance, is left out of records because
    // it is not created here. Adding or removing a name can change the expected text of several
    // cases.
    for (const char* name : {"in.bin", "a.o", "b.o", "prog", "prog.debug", "x.axf", "lib.a", "m.ko", "key.pem",
                             "key.x509", "vmlinux", "setup.bin", "main.c", "util.cpp", "s.asm", "t.s",
                             "libfoo.so.1", "a.txt", "sub/lib.so", "sect.bin", "dbg.link"}) {
        dir.write(name);
    }
    // Folders, so that a target such as bin becomes bin/prog in the record.
    dir.mkdir("outdir");
    dir.mkdir("bin");
}

// gtest builds a new fixture object for each case, so each one gets its own scratch folder and
// sees no files of another case.
class ZulToolParser : public ::testing::TestWithParam<ToolCase> {
protected:
    ScratchDir dir_{"zul_tools"};
};

TEST_P(ZulToolParser, RecordsTheCommandsFiles)
{
    // Must come before the parser runs, since parsers look at the disk to tell files from other
    // words.
    write_fixture(dir_);
    const ToolCase& c = GetParam();
    RecordDump got = run_parser(c.parser, split_words(c.command), c.row);
    // A null expectation is compared as the text "no record", so a record made by mistake shows up
    // in full in the failure message.
    EXPECT_EQ(record_text(got), c.expected != nullptr ? c.expected : "no record");
}

// Values of options are skipped even when they name existing files: in "strip -o-file" style
// cases, -R a.o leaves only in.bin>o.bin. For objcopy the last operand is the output, and if it
// already exists it is listed as an input as well (prog.debug); a single operand gives no record.
// Files named by section options come before the operands among the inputs, but after them among
// the outputs. elfedit pairs each target with the last file, hence b.o>a.o and b.o>b.o.
const ToolCase kObjectToolCases[] = {
    {"strip_output", zul_parse_strip_cmd, "strip", "strip -o out.bin in.bin",
     "in{} out{} pairs{in.bin>out.bin} extra{} flags 0"},
    {"strip_output_file_long", zul_parse_strip_cmd, "strip", "strip --output-file o.bin -R a.o in.bin",
     "in{} out{} pairs{in.bin>o.bin} extra{} flags 0"},
    {"strip_in_place", zul_parse_strip_cmd, "strip", "strip --strip-debug a.o b.o gone.o",
     "in{} out{} pairs{a.o>a.o, b.o>b.o} extra{} flags 1"},
    {"objcopy_output", zul_parse_objcopy_cmd, "objcopy", "objcopy -O binary prog new.bin",
     "in{prog} out{new.bin} pairs{} extra{} flags 0"},
    {"objcopy_existing_output", zul_parse_objcopy_cmd, "objcopy", "objcopy --only-keep-debug prog prog.debug",
     "in{prog, prog.debug} out{prog.debug} pairs{} extra{} flags 1"},
    {"objcopy_sections", zul_parse_objcopy_cmd, "objcopy",
     "objcopy --add-section .s=sect.bin --add-gnu-debuglink=dbg.link --dump-section .t=dump.bin "
     "--update-section .u a.o in.bin new.o",
     "in{sect.bin, dbg.link, a.o, in.bin} out{new.o, dump.bin} pairs{} extra{} flags 0"},
    {"objcopy_no_output", zul_parse_objcopy_cmd, "objcopy", "objcopy in.bin --strip-all",
     nullptr},
    {"elfedit_last_file", zul_parse_elfedit_cmd, "elfedit", "elfedit --output-osabi linux a.o b.o",
     "in{} out{} pairs{b.o>a.o, b.o>b.o} extra{} flags 0"},
    {"ranlib", zul_parse_ranlib_cmd, "ranlib", "ranlib --plugin a.o lib.a",
     "in{} out{} pairs{lib.a>lib.a} extra{} flags 1"},
    {"eu_strip_output_and_debug", zul_parse_eu_strip_cmd, "eu-strip", "eu-strip -f prog.dbg -o s.out prog",
     "in{prog} out{prog.dbg} pairs{prog>s.out} extra{} flags 1"},
    {"eu_strip_debug_in_place", zul_parse_eu_strip_cmd, "eu-strip", "eu-strip -f prog.dbg prog",
     "in{prog} out{prog.dbg, prog} pairs{} extra{} flags 1"},
    {"eu_strip_plain", zul_parse_eu_strip_cmd, "eu-strip", "eu-strip --remove-section a.o b.o",
     "in{} out{} pairs{b.o>b.o} extra{} flags 1"},
    {"eu_elfcompress", zul_parse_eu_elfcompress_cmd, "eu-elfcompress", "eu-elfcompress -t zlib --output=c.o a.o",
     "in{} out{} pairs{a.o>c.o} extra{} flags 0"},
    {"eu_unstrip_folder", zul_parse_eu_unstrip_cmd, "eu-unstrip", "eu-unstrip -d outdir prog prog.debug",
     "in{prog, prog.debug} out{outdir/prog} pairs{} extra{} flags 0"},
    {"eu_unstrip_in_place", zul_parse_eu_unstrip_cmd, "eu-unstrip", "eu-unstrip -n prog prog.debug",
     "in{prog, prog.debug} out{prog.debug} pairs{} extra{} flags 1"},
    {"eu_unstrip_too_few", zul_parse_eu_unstrip_cmd, "eu-unstrip", "eu-unstrip prog prog.debug",
     nullptr},
    {"dwz_output", zul_parse_dwz_cmd, "dwz", "dwz -o out.dwz prog",
     "in{} out{} pairs{prog>out.dwz} extra{} flags 0"},
    {"dwz_multifile", zul_parse_dwz_cmd, "dwz", "dwz -m common.debug a.o b.o",
     "in{} out{common.debug} pairs{a.o>a.o, b.o>b.o} extra{} flags 17"},
    {"sepdebugcrcfix", zul_parse_sepdebugcrcfix_cmd, "sepdebugcrcfix", "sepdebugcrcfix outdir prog.debug",
     "in{} out{} pairs{prog.debug>prog.debug} extra{} flags 1"},
    {"debugedit", zul_parse_debugedit_cmd, "debugedit", "debugedit -b /build -d /src prog",
     "in{} out{} pairs{prog>prog} extra{} flags 1"},
};
// The lambda names each test after its case, for example
// ObjectTools/ZulToolParser.RecordsTheCommandsFiles/strip_output, so one row can be run alone with
// a filter.
INSTANTIATE_TEST_SUITE_P(ObjectTools, ZulToolParser, ::testing::ValuesIn(kObjectToolCases),
                         [](const ::testing::TestParamInfo<ToolCase>& info) { return info.param.name; });

// The build row depends on the program's path: ./build gives no record. perl counts only for the
// sign-file script, whose m.ko is both read and written. Without -o, names are derived: armcc -S
// with outdir turns main.c into outdir/main.s, and nasm makes s.o for elf64, s.obj for win64 and
// plain t from t.s by default. An archive member such as lib.a(a.o) is reduced to lib.a. iarchive
// lists the existing lib.a first and then its operands in reverse, without gone.o.
const ToolCase kKernelAndVendorCases[] = {
    {"sortextable", zul_parse_sortextable_cmd, "sortextable", "sortextable vmlinux @x -v",
     "in{} out{} pairs{vmlinux>vmlinux} extra{} flags 1"},
    {"recordmcount", zul_parse_recordmcount_cmd, "recordmcount", "recordmcount -w a.o b.o",
     "in{} out{} pairs{a.o>a.o, b.o>b.o} extra{} flags 1"},
    {"boot_image_builder", zul_parse_build_cmd, "build", "arch/x86/boot/tools/build setup.bin vmlinux gone bzImage",
     "in{setup.bin, vmlinux} out{bzImage} pairs{} extra{} flags 0"},
    {"other_build_program", zul_parse_build_cmd, "build", "./build setup.bin out",
     nullptr},
    {"pesign", zul_parse_pesign_cmd, "pesign", "pesign --in=vmlinux -o signed -s",
     "in{} out{} pairs{vmlinux>signed} extra{} flags 0"},
    {"perl_sign_file", zul_parse_perl_cmd, "perl", "perl ./scripts/sign-file sha512 key.pem key.x509 m.ko",
     "in{key.pem, key.x509, m.ko} out{m.ko} pairs{} extra{} flags 0"},
    {"perl_other_script", zul_parse_perl_cmd, "perl", "perl gen.pl a.o",
     nullptr},
    {"armcc_compile", zul_parse_armcc_cmd, "armcc", "armcc -c --cpu Cortex-M4 main.c util.cpp",
     "in{} out{} pairs{main.c>main.o, util.cpp>util.o} extra{} flags 1"},
    {"armcc_output_dir", zul_parse_armcc_cmd, "armcc", "armcc -S --output_dir=outdir main.c",
     "in{} out{} pairs{main.c>outdir/main.s} extra{} flags 1"},
    {"armcc_output", zul_parse_armcc_cmd, "armcc", "armcc -c main.c a.o -o m.o",
     "in{main.c} out{m.o} pairs{} extra{} flags 4"},
    {"armasm", zul_parse_armasm_cmd, "armasm", "armasm t.s -o t.o",
     nullptr},
    {"armlink", zul_parse_armlink_cmd, "armlink", "armlink --output=x.axf --feedback=fb.txt a.o lib.a prog",
     "in{a.o, lib.a} out{x.axf, fb.txt} pairs{} extra{} flags 0"},
    {"fromelf", zul_parse_fromelf_cmd, "fromelf", "fromelf --bin --output x.bin x.axf",
     "in{} out{} pairs{x.axf>x.bin} extra{} flags 0"},
    {"fromelf_folder_and_member", zul_parse_fromelf_cmd, "fromelf", "fromelf -c --output=outdir lib.a(a.o)",
     "in{} out{} pairs{lib.a>outdir/lib.a} extra{} flags 0"},
    {"iccarm", zul_parse_iccarm_cmd, "iccarm", "iccarm --debug main.c -D a.o -o main.o --cpu=Cortex-M7",
     "in{main.c} out{main.o} pairs{} extra{} flags 0"},
    {"iarchive", zul_parse_iarchive_cmd, "iarchive", "iarchive a.o b.o gone.o -o lib.a",
     "in{lib.a, b.o, a.o} out{lib.a} pairs{} extra{} flags 0"},
    {"nasm_output", zul_parse_nasm_cmd, "nasm", "nasm -f elf64 -MG s.asm -o s.o",
     "in{s.asm} out{s.o} pairs{} extra{} flags 4"},
    {"nasm_format_names_output", zul_parse_nasm_cmd, "nasm", "nasm -felf64 s.asm a.o",
     "in{} out{} pairs{s.asm>s.o} extra{} flags 1"},
    {"nasm_default_binary", zul_parse_nasm_cmd, "nasm", "nasm t.s",
     "in{} out{} pairs{t.s>t} extra{} flags 1"},
    {"nasm_windows_object", zul_parse_nasm_cmd, "nasm", "nasm -f win64 s.asm",
     "in{} out{} pairs{s.asm>s.obj} extra{} flags 1"},
};
// The prefix must differ from the other two instantiations, because all three use the same fixture
// class.
INSTANTIATE_TEST_SUITE_P(KernelAndVendorTools, ZulToolParser, ::testing::ValuesIn(kKernelAndVendorCases),
                         [](const ::testing::TestParamInfo<ToolCase>& info) { return info.param.name; });

// A plain copy is recorded for a program or a library, not for a.txt, and not when the base name
// stays the same (sub/lib.so to lib.so, or prog into bin). A suffix option or three operands give
// no record either. Stripping with install lifts the limits on type and name: a.txt to b.txt and
// prog to bin/prog are both recorded. The letter alone is not enough, since cp -s of the same two
// text files gives nothing. The 755 after -m is no operand.
const ToolCase kCopyCases[] = {
    {"cp_library_version", zul_prase_cp_cmd, "cp", "cp -a libfoo.so.1 libfoo.so",
     "in{libfoo.so.1} out{libfoo.so} pairs{} extra{} flags 0"},
    {"cp_text_file", zul_prase_cp_cmd, "cp", "cp a.txt b.txt",
     nullptr},
    {"cp_program", zul_prase_cp_cmd, "cp", "cp prog prog2",
     "in{prog} out{prog2} pairs{} extra{} flags 0"},
    {"mv_same_base_name", zul_prase_cp_cmd, "mv", "mv sub/lib.so lib.so",
     nullptr},
    {"ln_into_folder", zul_prase_cp_cmd, "ln", "ln -s prog bin",
     nullptr},
    {"cp_with_suffix", zul_prase_cp_cmd, "cp", "cp --suffix=.bak prog prog2",
     nullptr},
    {"cp_three_operands", zul_prase_cp_cmd, "cp", "cp a.o b.o bin",
     nullptr},
    {"install_strip_into_folder", zul_prase_cp_cmd, "install", "install -s -m 755 prog bin",
     "in{prog} out{bin/prog} pairs{} extra{} flags 0"},
    {"install_strip_target_directory", zul_prase_cp_cmd, "install", "install --strip -t bin/ prog",
     "in{prog} out{bin/prog} pairs{} extra{} flags 0"},
    {"install_strip_renamed", zul_prase_cp_cmd, "install", "install -s a.txt b.txt",
     "in{a.txt} out{b.txt} pairs{} extra{} flags 0"},
    {"cp_s_is_no_strip", zul_prase_cp_cmd, "cp", "cp -s a.txt b.txt",
     nullptr},
};
// The three tables share one test body, so a new case needs only a new row.
INSTANTIATE_TEST_SUITE_P(CopyTools, ZulToolParser, ::testing::ValuesIn(kCopyCases),
                         [](const ::testing::TestParamInfo<ToolCase>& info) { return info.param.name; });

/* patch in source mode, with GNU patch applying the same patch as the
 * oracle of which files a patch changes. */
class ZulPatchParser : public ::testing::Test {
protected:
    // The words include the program name first, as in a real argument vector.
    RecordDump parse(const Strings& args) { return run_parser(zul_parse_patch_cmd, args, "patch"); }

    /* Runs the parser with standard input redirected from a file. */
    RecordDump parse_from_stdin(const Strings& args, const std::string& file)
    {
        // Keeps the real standard input on a spare descriptor, because the dup2 below closes
        // descriptor 0.
        int saved = dup(STDIN_FILENO);
        int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        dup2(fd, STDIN_FILENO);
        // Descriptor 0 still refers to the open file after this, so only the extra number is given
        // up.
        close(fd);
        RecordDump r = parse(args);
        // Without this, later tests in the same process would go on reading from the patch file.
        dup2(saved, STDIN_FILENO);
        close(saved);
        return r;
    }

    // The tests open and parse relative names, which works only while this folder is the working
    // directory.
    ScratchDir dir_{"zul_patch"};
};

TEST_F(ZulPatchParser, NamesAsGnuPatchReadsThem)
{
    // Three kinds of change follow: an edited file in a subfolder, a name with a blank, and a file
    // that exists only in new.
    dir_.write("old/src/x.c", "one\n");
    dir_.write("new/src/x.c", "two\n");
    dir_.write("old/my file.c", "one\n");
    dir_.write("new/my file.c", "two\n");
    dir_.write("new/added.c", "new\n");
    // diff exits with 1 when the trees differ, so the commands are joined by ';' and the status
    // checked is that of sed. sed turns old/ and new/ into the usual a/ and b/, and puts back the
    // opening quote, if there is one, through \1. -N makes diff show added.c as a full file.
    ChildResult diff = run_plain({"sh", "-c",
                                  "diff -ruN old new > change.patch; "
                                  "sed -i -e 's|^--- \\(\"\\?\\)old/|--- \\1a/|' "
                                  "-e 's|^+++ \\(\"\\?\\)new/|+++ \\1b/|' change.patch"});
    ASSERT_EQ(diff.status, 0) << diff.err;
    // Makes sure that diff did quote the name with a blank; otherwise the parser's handling of
    // quotes would go untested here.
    ASSERT_EQ(run_plain({"grep", "-c", "^--- \"a/my file.c\"", "change.patch"}).out, "1\n");
    // -p1 removes the first folder, so a/src/x.c becomes src/x.c. The patch file itself goes to
    // extra, not to the pairs.
    RecordDump r = parse({"patch", "-p1", "-i", "change.patch"});
    EXPECT_EQ(r.pairs, (Strings{"->added.c", "->my file.c", "->src/x.c"})) << r;
    EXPECT_EQ(r.extra, Strings{"change.patch"});
    EXPECT_EQ(r.flags, ZUL_TRACE_SOURCE_MODE);
    // The same names are the files GNU patch changes.
    dir_.write("tree/src/x.c", "one\n");
    // added.c is left out of the tree on purpose, so that finding it afterwards shows that patch
    // created it.
    dir_.write("tree/my file.c", "one\n");
    // The commands are chained with &&, so a patch that fails to apply gives a status other than
    // 0.
    ChildResult applied = run_plain({"sh", "-c", "cd tree && patch -p1 -s -i ../change.patch && ls -R"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_NE(applied.out.find("added.c"), std::string::npos);
}

TEST_F(ZulPatchParser, StripCountsStandardInputAndQuotedNames)
{
    // "--- not a header" has no +++ line after it and must not yield a name. The quoted names hold
    // C escapes: \047 is an apostrophe and \t a tab. The last pair has CRLF ends and deletes a
    // file, so its name has to come from the --- line, as the other side is /dev/null.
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
    EXPECT_EQ(parse({"patch", "--strip=1", "-i", "git.patch"}).pairs,
              (Strings{"->src/x.c", "->it's\tq.c", "->gone.c"}));
    // With no strip option the names keep all their folders.
    EXPECT_EQ(parse({"patch", "-i", "git.patch"}).pairs, (Strings{"->a/src/x.c", "->a/it's\tq.c", "->a/gone.c"}));
    // Removing two parts leaves x.c of a/src/x.c but nothing of a/gone.c or the quoted name, so
    // those two drop out. The count is also given as a separate word here.
    EXPECT_EQ(parse({"patch", "-p", "2", "-i", "git.patch"}).pairs, Strings{"->x.c"});
    // The strip count must be found inside the bundled options -Np1 too.
    RecordDump piped = parse_from_stdin({"patch", "-Np1"}, "git.patch");
    EXPECT_EQ(piped.pairs, (Strings{"->src/x.c", "->it's\tq.c", "->gone.c"})) << piped;
    // No argument names the patch, so the record holds the full path of the file behind standard
    // input; with -i the name stays as it was typed.
    EXPECT_EQ(piped.extra, Strings{dir_.path() + "/git.patch"});
    // Neither an input without any patch text nor a patch file that does not exist may lead to a
    // record.
    EXPECT_FALSE(parse_from_stdin({"patch", "-p1"}, "/dev/null").made);
    EXPECT_FALSE(parse({"patch", "-i", "missing.patch"}).made);
}

}  // namespace
