/*
 * The tool parsers on real runs of the tools, with the rows of the trace
 * database checked: commands, sources, targets, headers and relations.
 *
 * Each command is traced by zul_parse_driver, which does what the start and
 * exit hooks of the preloaded library do around a program (record the
 * command and its inputs, run it, record its outputs). Tools that are not
 * on the machine (the ARM and IAR tool chains, kernel tools) are the
 * stand-in program reached through links named after them.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "config/zul_config.h"
#include "parse/zul_header_pass.h"
#include "parse_support.h"
#include "process/zul_reset.h"
#include "record/zul_db_connection.h"
#include "record/zul_sqlite_api.h"

namespace {

using Strings = std::vector<std::string>;

/* text as an SQL string literal. */
std::string literal(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    }
    return quoted + "'";
}

/* Bytes that the file command takes for binary data, as objects are. */
std::string binary(const std::string& text) { return std::string("\177ELF\0\1", 6) + text; }

Strings sorted(Strings values)
{
    std::sort(values.begin(), values.end());
    return values;
}

class ZulTraceRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db_.ok()); }

    /* Traces one command; stdin_file becomes its standard input. */
    ChildResult trace(const Strings& argv, Strings env = {}, const std::string& stdin_file = "",
                      bool under_shell = false)
    {
        Strings command = {"sh", "-c"};
        std::string line = "\"$0\" \"$@\"";
        if (!stdin_file.empty()) {
            line += " < '" + stdin_file + "'";
        }
        command.push_back(under_shell || !stdin_file.empty() ? line + "; exit $?" : "exec " + line);
        command.push_back(ZUL_PARSE_DRIVER);
        command.insert(command.end(), argv.begin(), argv.end());
        env.push_back("ZUL_TRACE_OUTPUT=" + db_.path());
        env.push_back("PATH=" + dir_.path() + "/bin:" + getenv("PATH"));
        return run_plain(command, env);
    }

    /* The id of the newest command row whose text begins with prefix. */
    std::string command_id(const std::string& prefix)
    {
        for (const auto& row : db_.query("SELECT id, command FROM build_command_table ORDER BY id DESC")) {
            if (row[1].rfind(prefix, 0) == 0) {
                return row[0];
            }
        }
        return "<none>";
    }

    Strings targets_of(const std::string& cmd)
    {
        return sorted(db_.column("SELECT filename FROM target_file_table WHERE command_id = " + cmd));
    }

    /* What the target was made from: "source:NAME" and "target:NAME". */
    Strings made_from(const std::string& target)
    {
        Strings from;
        const std::string id = "(SELECT max(id) FROM target_file_table WHERE filename = " + literal(target) + ")";
        for (const std::string& s :
             db_.column("SELECT s.filename FROM target_source_table r JOIN source_file_table s ON s.id = r.source_id "
                        "WHERE r.target_id = " + id)) {
            from.push_back("source:" + s);
        }
        for (const std::string& t :
             db_.column("SELECT t.filename FROM target_target_table r JOIN target_file_table t ON t.id = "
                        "r.depend_target_id WHERE r.target_id = " + id)) {
            from.push_back("target:" + t);
        }
        return sorted(from);
    }

    /* A link bin/NAME to the stand-in program. */
    void stand_in(const std::string& name)
    {
        dir_.mkdir("bin");
        dir_.link(ZUL_FAKE_TOOL, "bin/" + name);
    }

    ScratchDir dir_{"zul_trace_run"};
    TraceDbFile db_{dir_.path() + "/trace.db"};
};

TEST_F(ZulTraceRun, CompilerPairsResponseFilesAndConfigureProducts)
{
    dir_.write("a b.c", "int a;\n");
    dir_.write("it's.c", "int b;\n");
    ChildResult r = trace({"gcc", "-c", "a b.c", "it's.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string cmd = command_id("gcc -c");
    EXPECT_EQ(targets_of(cmd), (Strings{"a b.o", "it's.o"}));
    EXPECT_EQ(made_from("a b.o"), Strings{"source:a b.c"});
    EXPECT_EQ(made_from("it's.o"), Strings{"source:it's.c"});

    dir_.write("my file.c", "int c;\n");
    dir_.write("opts", "-c 'my file.c' -DNAME=\\\"x\\\"\n");
    r = trace({"gcc", "@opts"});
    ASSERT_EQ(r.status, 0) << r.err;
    // One row for the one start, with the words the compiler received; the
    // files are those the response file names.
    const std::string given = command_id("gcc @opts");
    EXPECT_EQ(db_.one("SELECT count(*) FROM build_command_table WHERE command LIKE 'gcc %my file%'"), "0");
    EXPECT_EQ(targets_of(given), Strings{"my file.o"});
    EXPECT_EQ(made_from("my file.o"), Strings{"source:my file.c"});

    dir_.write("conftest.c", "int main(void){return 0;}\n");
    r = trace({"gcc", "-c", "conftest.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(command_id("gcc -c conftest.c"), "<none>");
    EXPECT_EQ(db_.one("SELECT count(*) FROM target_file_table WHERE filename = 'conftest.o'"), "0");
    EXPECT_EQ(db_.one("SELECT count(*) FROM source_file_table WHERE filename = 'conftest.c'"), "0");
}

TEST_F(ZulTraceRun, LinkerResolvesLibrariesAndScripts)
{
    dir_.write("main.c", "int f(void);\nint g(void){return f();}\n");
    dir_.write("util.c", "int f(void){return 1;}\n");
    ASSERT_EQ(run_plain({"gcc", "-fPIC", "-c", "main.c", "util.c"}).status, 0);
    dir_.mkdir("out");
    ASSERT_EQ(run_plain({"gcc", "-shared", "-o", "out/libu.so", "util.o"}).status, 0);
    ASSERT_EQ(run_plain({"ar", "rcs", "out/libu.a", "util.o"}).status, 0);

    ChildResult r = trace({"ld", "-shared", "-o", "app.so", "main.o", "-Lout", "-lu"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(made_from("app.so"), (Strings{"target:main.o", "target:out/libu.so"}));

    unlink("out/libu.so");
    r = trace({"ld", "-shared", "-o", "app2.so", "main.o", "-Lout", "-lu"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(made_from("app2.so"), (Strings{"target:main.o", "target:out/libu.a"}));

    // A library that is a linker script, read by ld itself as well.
    dir_.write("libgrp.so", "/* GNU ld script */\nSEARCH_DIR(out)\nINPUT(main.o)\nGROUP ( -lu )\n");
    r = trace({"ld", "-shared", "-o", "app3.so", "-L.", "-lgrp"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(made_from("app3.so"), (Strings{"target:./libgrp.so", "target:main.o", "target:out/libu.a"}));
}

TEST_F(ZulTraceRun, ArchiverStripObjcopyAndCopies)
{
    dir_.write("a.c", "int a(void){return 1;}\n");
    dir_.write("b.c", "int b(void){return 2;}\n");
    ASSERT_EQ(run_plain({"gcc", "-g", "-c", "a.c", "b.c"}).status, 0);
    ASSERT_EQ(trace({"ar", "rcs", "libx.a", "a.o"}).status, 0);
    ChildResult r = trace({"ar", "rcs", "libx.a", "b.o"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The second archive is made from the first one and the new member.
    const std::string second = command_id("ar rcs libx.a b.o");
    EXPECT_EQ(targets_of(second), Strings{"libx.a"});
    EXPECT_EQ(db_.one("SELECT count(*) FROM target_target_table r JOIN target_file_table t ON t.id = r.target_id "
                      "WHERE t.command_id = " + second),
              "2");

    ASSERT_EQ(trace({"strip", "-o", "a.stripped", "a.o"}).status, 0);
    EXPECT_EQ(made_from("a.stripped"), Strings{"target:a.o"});
    ASSERT_EQ(trace({"objcopy", "--only-keep-debug", "b.o", "b.debug"}).status, 0);
    EXPECT_EQ(made_from("b.debug"), Strings{"target:b.o"});

    dir_.write("libfoo.so.1", binary("library"));
    ASSERT_EQ(trace({"cp", "libfoo.so.1", "libfoo.so"}).status, 0);
    EXPECT_EQ(made_from("libfoo.so"), Strings{"target:libfoo.so.1"});
    dir_.write("notes.txt", "text\n");
    ASSERT_EQ(trace({"cp", "notes.txt", "copy.txt"}).status, 0);
    EXPECT_EQ(targets_of(command_id("cp notes.txt")), Strings{});
}

TEST_F(ZulTraceRun, PatchFromStandardInputMakesSources)
{
    dir_.write("a/src/x.c", "one\n");
    dir_.write("b/src/x.c", "two\n");
    dir_.write("src/x.c", "one\n");
    ASSERT_EQ(run_plain({"sh", "-c", "diff -u a/src/x.c b/src/x.c > fix.patch; test -s fix.patch"}).status, 0);
    ChildResult r = trace({"patch", "-p1"}, {}, "fix.patch");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string cmd = command_id("patch -p1");
    EXPECT_EQ(db_.column("SELECT filename FROM source_file_table WHERE command_id = " + cmd), Strings{"src/x.c"});
    EXPECT_EQ(db_.column("SELECT d.filename FROM source_source_table r JOIN source_file_table s ON s.id = r.source_id "
                         "JOIN source_file_table d ON d.id = r.depend_source_id WHERE s.command_id = " + cmd),
              Strings{dir_.path() + "/fix.patch"});
}

TEST_F(ZulTraceRun, AssemblersAndElfutils)
{
    dir_.write("x.asm", "section .text\nglobal f\nf: ret\n");
    ChildResult r = trace({"nasm", "-f", "elf64", "x.asm"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(made_from("x.o"), Strings{"source:x.asm"});

    dir_.write("t.s", ".text\nnop\n");
    // as records its files only when a build system or shell started it.
    ASSERT_EQ(trace({"as", "-o", "direct.o", "t.s"}).status, 0);
    EXPECT_EQ(targets_of(command_id("as -o direct.o")), Strings{});
    ASSERT_EQ(trace({"as", "-o", "t.o", "t.s"}, {}, "", true).status, 0);
    EXPECT_EQ(made_from("t.o"), Strings{"source:t.s"});

    dir_.write("g.c", "int g(void){return 3;}\n");
    ASSERT_EQ(run_plain({"gcc", "-g", "-c", "g.c"}).status, 0);
    r = trace({"eu-strip", "-f", "g.debug", "-o", "g.stripped", "g.o"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(targets_of(command_id("eu-strip")), (Strings{"g.debug", "g.stripped"}));
}

TEST_F(ZulTraceRun, StandInToolChains)
{
    for (const char* tool : {"armcc", "armlink", "fromelf", "iccarm", "iarchive", "sortextable", "mytool"}) {
        stand_in(tool);
    }
    dir_.write("main.c", "int main;\n");
    ASSERT_EQ(trace({"armcc", "-c", "main.c", "-o", "main.o"}).status, 0);
    EXPECT_EQ(made_from("main.o"), Strings{"source:main.c"});
    ASSERT_EQ(trace({"armlink", "--output=app.axf", "--feedback=fb.txt", "main.o"}).status, 0);
    EXPECT_EQ(targets_of(command_id("armlink")), (Strings{"app.axf", "fb.txt"}));
    ASSERT_EQ(trace({"fromelf", "--bin", "--output", "app.bin", "app.axf"}).status, 0);
    EXPECT_EQ(made_from("app.bin"), Strings{"target:app.axf"});

    // The IAR command file: a further command row holds the files.
    dir_.mkdir("obj");
    dir_.write("iar.xcl", "\xEF\xBB\xBF" "main.c --debug -o obj\n");
    ASSERT_EQ(trace({"iccarm", "-f", "iar.xcl"}).status, 0);
    const std::string outer = command_id("iccarm -f");
    const std::string inner = command_id("iccarm main.c");
    EXPECT_EQ(db_.one("SELECT parent_id FROM build_command_table WHERE id = " + inner), outer);
    EXPECT_EQ(targets_of(inner), Strings{"obj/main.o"});
    ASSERT_EQ(trace({"iarchive", "obj/main.o", "-o", "lib.a"}).status, 0);
    EXPECT_EQ(made_from("lib.a"), Strings{"target:obj/main.o"});

    // In place: the rewritten file is made from its earlier self.
    dir_.write("vmlinux", binary("image"));
    ASSERT_EQ(trace({"sortextable", "vmlinux"}).status, 0);
    EXPECT_EQ(targets_of(command_id("sortextable")), Strings{"vmlinux"});

    // A tool the table does not know, described in the template file.
    dir_.write("tools.tpl", "[mytool]\noutput_short_args=-o\ninput_short_args=NULL\n");
    dir_.write("in.dat", "data\n");
    ChildResult r = trace({"mytool", "-o", "out.bin", "in.dat"}, {"ZUL_TRACE_TEMPLATE=" + dir_.path() + "/tools.tpl"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(made_from("out.bin"), Strings{"source:in.dat"});
}

TEST_F(ZulTraceRun, KernelBootImageBuilder)
{
    dir_.mkdir("arch");
    dir_.write("arch/x86/boot/tools/.keep");
    dir_.link(ZUL_FAKE_TOOL, "arch/x86/boot/tools/build");
    dir_.write("setup.bin", binary("setup"));
    dir_.write("vmlinux.bin", binary("kernel"));
    ASSERT_EQ(trace({"arch/x86/boot/tools/build", "setup.bin", "vmlinux.bin", "bzImage"}).status, 0);
    EXPECT_EQ(made_from("bzImage"), (Strings{"target:setup.bin", "target:vmlinux.bin"}));
}

/* The header pass with its rows: the source, its headers and their
 * relations, written through this process's own connection. */
class ZulHeaderRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db_.ok());
        zul_reset_state();
        void* handle = nullptr;
        ASSERT_EQ(zul_bind_sqlite_library(&handle), 0);
        setenv("ZUL_TRACE_OUTPUT", db_.path().c_str(), 1);
        ASSERT_TRUE(zul_take_trace_output());
        ASSERT_EQ(zul_open_sqlite(), 0);
        dir_.write("include/proj.h", "#include <stddef.h>\n");
        dir_.write("main.c", "#include \"proj.h\"\n#include <stdio.h>\nint x;\n");
        ChildResult r = run_plain({"gcc", "-###", "-Iinclude", "-c", "main.c"});
        std::istringstream lines(r.err);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find("/cc1 ") == std::string::npos) {
                continue;
            }
            std::istringstream words(line);
            std::string word;
            while (words >> word) {
                if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
                    word = word.substr(1, word.size() - 2);
                }
                cc1_.push_back(word);
            }
        }
        ASSERT_FALSE(cc1_.empty());
    }
    void TearDown() override
    {
        zul_reset_state();
        unsetenv("ZUL_TRACE_OUTPUT");
        unsetenv("ZUL_TRACE_HDEPS");
    }

    void run_pass(const char* mode)
    {
        setenv("ZUL_TRACE_HDEPS", mode, 1);
        Strings args = cc1_;
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        zul_run_header_pass(static_cast<int>(args.size()), argv.data(), args[0].c_str());
    }

    Strings headers_of_main()
    {
        return sorted(db_.column(
            "SELECT h.filename FROM source_head_table r JOIN source_file_table s ON s.id = r.source_id "
            "JOIN head_file_table h ON h.id = r.head_id WHERE s.filename = 'main.c'"));
    }

    ScratchDir dir_{"zul_header_rows"};
    TraceDbFile db_{dir_.path() + "/trace.db"};
    Strings cc1_;
};

TEST_F(ZulHeaderRows, ProjectHeadersOnlyThenAll)
{
    run_pass("mm");
    EXPECT_EQ(headers_of_main(), Strings{"include/proj.h"});
    run_pass("m");
    Strings all = headers_of_main();
    EXPECT_GT(all.size(), 3u);
    EXPECT_NE(std::find(all.begin(), all.end(), "/usr/include/stdio.h"), all.end());
    // A second pass adds no rows: sources and headers are found again.
    const std::string heads = db_.one("SELECT count(*) FROM head_file_table");
    run_pass("m");
    EXPECT_EQ(db_.one("SELECT count(*) FROM head_file_table"), heads);
    EXPECT_EQ(db_.one("SELECT count(*) FROM source_file_table"), "1");
    run_pass("x");
    unsetenv("ZUL_TRACE_HDEPS");
    run_pass("");
    EXPECT_EQ(db_.one("SELECT count(*) FROM head_file_table"), heads);
}

}  // namespace
