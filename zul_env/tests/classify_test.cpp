/*
 * File classification and program groups: the suffix table, the content
 * fallback through the file command (on real files: text, a shared library,
 * an archive, gzip data), the source types, and the program groups and
 * cross prefixes that decide what is traced.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "child_run.h"
#include "classify/zul_file_type.h"
#include "classify/program_groups.h"

namespace {

// One row of the suffix table test: title becomes part of the test's name, name is passed as the
// path to type, and expected is the plain number of the type, so renumbering the types breaks
// these rows.
struct NameCase {
    const char* title;
    const char* name;
    int expected;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// NameCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.title; }

// GoogleTest builds the test name from this text, so titles must be unique within the table and
// hold nothing but letters, digits and underscores.
std::string case_name(const ::testing::TestParamInfo<NameCase>& info) { return info.param.title; }

// The type of a name decided by its suffix alone (no file is needed).
class ZulSuffixType : public ::testing::TestWithParam<NameCase> {};

TEST_P(ZulSuffixType, ComesFromTheTable)
{
    EXPECT_EQ(zul_input_file_type(GetParam().name), GetParam().expected);
}

// Case matters in some suffixes: x.C is type 1 like main.c, and start.S is type 5. The part after
// the last dot decides, so x.c.o is 6 (object) and not 1, and all.h.gch is 8 and not 3. A path
// without a dot, such as bin/main, gives 16.
const NameCase kSuffixCases[] = {
    {"CSource", "src/main.c", 1},      {"CxxUpper", "x.C", 1},          {"CxxPlusPlus", "lib/a.c++", 1},
    {"ObjCxx", "ui.mm", 1},            {"RcFile", "res.rc", 1},         {"FortranUpper", "solve.F90", 2},
    {"FortranFor", "old.for", 2},      {"Header", "include/x.h", 3},    {"HeaderHpp", "x.hpp", 3},
    {"TemplateImpl", "t.tpp", 3},      {"Inline", "x.inl", 3},          {"Preprocessed", "a.ii", 4},
    {"AsmUpper", "start.S", 5},        {"Asm", "boot.asm", 5},          {"Object", "out/x.o", 6},
    {"ObjectOs", "pic.os", 6},         {"Shared", "libz.so", 7},        {"Archive", "libz.a", 7},
    {"Pch", "all.h.gch", 8},           {"LinkerScript", "kernel.ld", 9}, {"Depfile", "x.d", 10},
    {"Vex", "shader.vex", 13},         {"NoDot", "bin/main", 16},       {"LastDotCounts", "x.c.o", 6},
};
INSTANTIATE_TEST_SUITE_P(Names, ZulSuffixType, ::testing::ValuesIn(kSuffixCases), case_name);

// Files whose suffix is not in the table are typed by their content.
class ZulContentType : public ::testing::Test {
protected:
    void SetUp() override { dir_ = make_temp_dir("zul_classify"); }
    void TearDown() override { remove_tree(dir_); }

    // Returns the full path of the new file. The name may include a folder, but that folder must
    // exist already, because a stream does not create directories.
    std::string write(const std::string& name, const std::string& content)
    {
        std::string path = dir_ + "/" + name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed to the code under test. Inserting a std::string
        // writes its full length, zero bytes included.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string copy(const std::string& from, const std::string& name)
    {
        std::string path = dir_ + "/" + name;
        std::ifstream in(from, std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
        return path;
    }

    std::string dir_;
};

TEST_F(ZulContentType, TextWithAnUnknownSuffixIsOtherText)
{
    // Neither .txt nor .am is in the suffix table, so both results come from the content. The two
    // functions answer in different sets of constants: ZUL_FILE_ values for the input type,
    // ZUL_CONTENT_ values for the raw content.
    EXPECT_EQ(zul_input_file_type(write("notes.txt", "plain words\n").c_str()), ZUL_FILE_TEXT);
    EXPECT_EQ(zul_get_file_type(write("Makefile.am", "all:\n").c_str()), ZUL_CONTENT_TEXT);
}

TEST_F(ZulContentType, DotInAFolderNameLeavesTheFileToItsContent)
{
    // The text from the last '.' is ".v2/file", which is not a suffix.
    ASSERT_EQ(system(("mkdir " + dir_ + "/dir.v2").c_str()), 0);
    EXPECT_EQ(zul_input_file_type(write("dir.v2/file", "text\n").c_str()), ZUL_FILE_TEXT);
    // The length 5 is given because the fourth byte is zero; a string built from the literal alone
    // would stop after three bytes.
    EXPECT_EQ(zul_input_file_type(write("dir.v2/blob", std::string("\x7f\x01\x02\x00\xff", 5)).c_str()),
              ZUL_FILE_OTHER);
}

TEST_F(ZulContentType, BinaryLibrariesAreKnownButNotText)
{
    std::string shared = copy("/lib/x86_64-linux-gnu/libc.so.6", "libc.so.6");
    if (access(shared.c_str(), R_OK) != 0) {
        shared = copy("/lib/aarch64-linux-gnu/libc.so.6", "libc.so.6");
    }
    EXPECT_EQ(zul_get_file_type(shared.c_str()), ZUL_CONTENT_BINARY_LIB);
    EXPECT_EQ(zul_input_file_type(shared.c_str()), ZUL_FILE_OTHER);
    // The archive signature is enough for the content check, so no members are needed. The suffix
    // .lib is not consulted by zul_get_file_type.
    std::string archive = write("old.lib", "!<arch>\n");
    EXPECT_EQ(zul_get_file_type(archive.c_str()), ZUL_CONTENT_BINARY_LIB);
}

TEST_F(ZulContentType, CompressedTarIsLookedUpByItsLastSuffix)
{
    // .gz is not in the table: gzip data is neither text nor a library.
    std::string gz = write("a.tar.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x03\x00\x00\x00\x00\x00\x00\x00"
                                                   "\x00\x00", 20));
    // The lookup uses .gz and not .tar.gz or .tar. As .gz is unknown the content is asked, and
    // compressed data ends up as the "other" type.
    EXPECT_EQ(zul_input_file_type(gz.c_str()), ZUL_FILE_OTHER);
}

TEST_F(ZulContentType, NameWithoutDotNeverRunsTheFileCommand)
{
    // A text file named main would be type 14 if its content were asked.
    write("main", "text\n");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The test enters the folder so that the bare name "main" can be passed. A full path would
    // bring in the temporary folder's name, where a dot could change the lookup.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    EXPECT_EQ(zul_input_file_type("main"), ZUL_FILE_OTHER);
    // Shows that the content does count as text, so the "other" result above can come from nothing
    // but the missing dot.
    EXPECT_EQ(zul_get_file_type("main"), ZUL_CONTENT_TEXT);
    // The working directory belongs to the whole process, so it is put back for later tests. The
    // checks in between are EXPECT and not ASSERT, so a failed one still reaches this step.
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(ZulContentType, MissingFilesAndOddNamesAreNotText)
{
    // The suffix .txt leads to the content check, which has no file to read; the result is the
    // "other" type and not an error value.
    EXPECT_EQ(zul_input_file_type((dir_ + "/gone.txt").c_str()), ZUL_FILE_OTHER);
    // A name that starts with '-' reaches file as a name, not an option.
    write("-i.txt", "words\n");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // The name has to be passed bare: with a folder in front, the '-' would no longer be its first
    // character.
    EXPECT_EQ(zul_input_file_type("-i.txt"), ZUL_FILE_TEXT);
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(ZulSourceTypes, AreTheTypesAProgramIsMadeFrom)
{
    // The result must be exactly 1 or 0. Types 4, 6, 7, 8 and 10 (preprocessed, object, library,
    // precompiled header and dependency files in the table above) are products of a build and give
    // 0, while text, type 14, counts as source.
    for (int type = 0; type <= 17; ++type) {
        const bool source = type == 1 || type == 2 || type == 3 || type == 5 || type == 9 || type == 11 ||
                            type == 12 || type == 13 || type == 14;
        EXPECT_EQ(zul_is_source_file(type), source ? 1 : 0) << "type " << type;
    }
}

TEST(ZulProgramGroups, WhiteGroupMakeFamilyAndShells)
{
    int count = 0;
    // The array has no stored length; the null entry at its end is what stops this loop.
    for (const char* const* entry = g_trace_white_group; *entry != nullptr; ++entry) {
        ++count;
    }
    // Adding or removing an entry of the white group means changing this number too.
    EXPECT_EQ(count, 65);
    for (const char* name : {"sed", "sqlite3", "touch", "install-info", "pkg-config"}) {
        EXPECT_STREQ(zul_get_trace_white_cmd(name), name);
    }
    // Names are compared whole: "seds" does not match "sed", and the empty name matches nothing.
    for (const char* name : {"gcc", "seds", "", "ld"}) {
        EXPECT_EQ(zul_get_trace_white_cmd(name), nullptr) << name;
    }
    EXPECT_EQ(zul_process_is_make("remake"), 1);
    EXPECT_EQ(zul_process_is_make("ninja"), 0);
    EXPECT_EQ(zul_process_is_shell("dash"), 1);
    EXPECT_EQ(zul_process_is_shell("python3"), 0);
    EXPECT_EQ(zul_process_is_make(nullptr), 0);
}

TEST(ZulProgramGroups, GccArchiveWrappersWhateverTheirPrefixAndVersion)
{
    // Folders, a prefix ending in '-' and a trailing version of digits and dots are all ignored,
    // so x86_64-linux-gnu-gcc-ar and gcc-ar-12.2 both reduce to gcc-ar.
    for (const char* name : {"gcc-ar", "/usr/bin/gcc-ar-12", "x86_64-linux-gnu-gcc-ar", "gcc-ranlib",
                             "aarch64-linux-gnu-gcc-ranlib-12", "gcc-ar-12.2"}) {
        EXPECT_EQ(zul_is_gcc_archive_wrapper(name), 1) << name;
    }
    // Near misses: xgcc-ar has no '-' before gcc, .sh is not a version, and in /opt/gcc-ar/ar the
    // match is in a folder while the program itself is ar.
    for (const char* name : {"ar", "ranlib", "llvm-ar", "gcc", "gcc-nm", "xgcc-ar", "gcc-ar.sh", "/opt/gcc-ar/ar",
                             ""}) {
        EXPECT_EQ(zul_is_gcc_archive_wrapper(name), 0) << name;
    }
    EXPECT_EQ(zul_is_gcc_archive_wrapper(nullptr), 0);
}

struct CrossCase {
    const char* title;
    const char* name;
    const char* after_dash;
    const char* without_version;  // nullptr: no '-'
};

void PrintTo(const CrossCase& c, std::ostream* os) { *os << c.title; }

class ZulCrossPrefix : public ::testing::TestWithParam<CrossCase> {};

TEST_P(ZulCrossPrefix, GivesTheToolName)
{
    const CrossCase& c = GetParam();
    EXPECT_STREQ(zul_get_cmd_after_dash(c.name), c.after_dash);
    // The caller owns the returned string and must free it. The null result for a name without '-'
    // may go to free as well.
    char* converted = zul_convert_gnu_cmd_endswith_digit(c.name);
    if (c.without_version == nullptr) {
        EXPECT_EQ(converted, nullptr);
    } else {
        EXPECT_STREQ(converted, c.without_version);
    }
    free(converted);
}

// after_dash is the part behind the last '-', except that eu- tools keep their prefix.
// without_version first cuts the last part, whether it is a version or not, and then takes the
// tool name of the rest: gcc-12 becomes gcc, but aarch64-linux-gnu-gcc loses gcc and leaves gnu,
// and eu-strip leaves eu.
const CrossCase kCrossCases[] = {
    {"Plain", "gcc", "gcc", nullptr},
    {"Cross", "aarch64-linux-gnu-gcc", "gcc", "gnu"},
    {"Versioned", "gcc-12", "12", "gcc"},
    {"CrossVersioned", "x86_64-linux-gnu-gcc-9", "9", "gcc"},
    {"EuStrip", "eu-strip", "eu-strip", "eu"},
    {"CrossEuStrip", "aarch64-linux-gnu-eu-strip", "eu-strip", "eu"},
    {"CrossEuUnstrip", "x-eu-unstrip", "eu-unstrip", "eu"},
    {"VersionedEuStrip", "eu-strip-0.188", "0.188", "eu-strip"},
    {"LdGold", "aarch64-linux-gnu-ld.gold", "ld.gold", "gnu"},
};
INSTANTIATE_TEST_SUITE_P(Names, ZulCrossPrefix, ::testing::ValuesIn(kCrossCases),
                         [](const auto& info) { return std::string(info.param.title); });

}  // namespace
