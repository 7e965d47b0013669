/*
 * The start and end of traced processes, end to end: real compilers,
 * shells, make and python3, and a stand-in linker, run as children with the
 * library preloaded and tracing on, beside the same runs without it; the
 * trace database is read back with SQLite linked into the test.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "child_run.h"
#include "parse_support.h"

namespace {

/* A scratch folder with a trace database, and runs in it. */
class ZulTracedRun : public ::testing::Test {
protected:
    // The trace variables go in after the test's own, and the library is preloaded by ChildSpec's
    // default, which plain() turns off. The child runs in the scratch folder, so a name such as
    // t.o can be typed, and looked up in the database, without a folder.
    ChildResult traced(std::vector<std::string> argv, std::vector<std::string> env = {})
    {
        env.push_back("ZUL_TRACE_ENABLE=yes");
        env.push_back("ZUL_TRACE_OUTPUT=" + db_.path());
        ChildSpec spec;
        spec.argv = std::move(argv);
        spec.env = std::move(env);
        spec.cwd = dir_.path();
        return run_child(spec);
    }
    // Runs in the same folder as traced(), so it can prepare inputs for a traced run without
    // leaving rows of its own, or give the output that a traced run has to match.
    ChildResult plain(std::vector<std::string> argv, std::vector<std::string> env = {})
    {
        ChildSpec spec;
        spec.argv = std::move(argv);
        spec.env = std::move(env);
        spec.preload = false;
        spec.cwd = dir_.path();
        return run_child(spec);
    }
    /* The id of the one command row whose text is exactly text. */
    std::string command_id(const std::string& text)
    {
        // The text goes between the SQL quotes as it is, so it must hold no single quote. Tests
        // that need the row to exist compare the result with "<0 rows>".
        return db_.one("SELECT id FROM build_command_table WHERE command = '" + text + "'");
    }
    /* Targets of that name, with what they were made from. */
    std::vector<std::string> made_from(const std::string& target)
    {
        // Follows the links to source files only; what was made from objects or archives is linked
        // through target_target_table instead. The list has one entry per link, so a result of
        // exactly {"t.c"} also shows that the target was not linked to its source twice.
        return db_.column("SELECT s.filename FROM target_file_table t JOIN target_source_table r ON r.target_id = t.id "
                          "JOIN source_file_table s ON s.id = r.source_id WHERE t.filename = '" +
                          target + "' ORDER BY s.filename");
    }
    std::string file(const std::string& name) { return dir_.path() + "/" + name; }

    // The order of these members matters: they are built as declared, and both the database path
    // and the source file need the folder to exist first.
    ScratchDir dir_{"zul_process"};
    TraceDbFile db_{dir_.path() + "/trace.db"};
    const std::string source_ = dir_.write("t.c", "int answer(void) { return 42; }\n");
};

TEST_F(ZulTracedRun, ShellLineIsNotTracedButTheCompilerItStartsIs)
{
    ChildResult r = traced({"sh", "-c", "gcc -c -o t.o t.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    // The line started with sh is the only command here that would begin with "sh ", so a count of
    // 0 shows that the shell left no row while its compiler did.
    EXPECT_EQ(db_.one("SELECT count(*) FROM build_command_table WHERE command LIKE 'sh %'"), "0");
    const std::string gcc = command_id("gcc -c -o t.o t.c");
    EXPECT_EQ(db_.column("SELECT count(*) FROM build_command_table WHERE parent_id = " + gcc +
                         " AND (command LIKE '%/cc1 %' OR command LIKE 'as %')"),
              std::vector<std::string>{"2"})
        << "the compiler proper and the assembler record the driver as their parent";
    // A command without a run time shows up as a negative one, so this asks that the end of the
    // driver and of its children was recorded too.
    EXPECT_EQ(db_.one("SELECT count(*) FROM build_command_table WHERE runtime < 0"), "0");
    EXPECT_EQ(made_from("t.o"), std::vector<std::string>{"t.c"});
}

TEST_F(ZulTracedRun, CrossNamedCompilerIsTracedWithTheCompilerRow)
{
    // The link gives the real gcc a name with a target prefix and a version suffix. Were that name
    // not recognised as a compiler's, t.o would have no source and made_from() would return an
    // empty list.
    dir_.link(find_program("gcc"), "x86_64-linux-gnu-gcc-9");
    ChildResult r = traced({"./x86_64-linux-gnu-gcc-9", "-c", "-o", "t.o", "t.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(made_from("t.o"), std::vector<std::string>{"t.c"});
}

struct AncestryCase {
    const char* title;
    const char* line;
    // Spelled as the compile command spells it, since that is the name the target row is searched
    // by: the case that compiles from folder b expects "../t.o" and not "t.o".
    const char* object;
    bool files;
};

// GoogleTest finds this overload through the type's namespace and uses it to name the parameter in
// its messages; without it a struct is printed as raw bytes.
void PrintTo(const AncestryCase& c, std::ostream* os) { *os << c.title; }

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ZulTracedAncestry : public ZulTracedRun, public ::testing::WithParamInterface<AncestryCase> {};

TEST_P(ZulTracedAncestry, ConfigureAndTestCompilesAreRecordedWithoutFiles)
{
    const AncestryCase& c = GetParam();
    dir_.write("conftest.c", "int conftest;\n");
    // Both goals have the same recipe, so the compile command is identical and nothing but the
    // goal can make the difference between files and no files.
    dir_.write("Makefile", "all:\n\tgcc -c -o t.o t.c\ncheck:\n\tgcc -c -o t.o t.c\n");
    // The argument picks the file to compile: with none it makes t.o from t.c, with "conftest" it
    // makes conftest.o, and with "../t" it runs "gcc -c -o ../t.o ../t.c", which reaches the
    // source from a folder below.
    dir_.write("configure", "#!/bin/sh\ngcc -c -o ${1:-t}.o ${1:-t}.c\n");
    ASSERT_EQ(chmod(file("configure").c_str(), 0755), 0);
    // A configure script that starts itself again in another shell, with
    // the shell's options, as autoconf's scripts do.
    dir_.write("again/configure", "#!/bin/sh\n"
                                  "if test -z \"$CONFIG_SHELL\"; then CONFIG_SHELL=/bin/bash exec /bin/bash -v \"$0\" \"$@\"; fi\n"
                                  "gcc -c -o t.o t.c\n");
    // CONFIG_SHELL is set for the exec, so the second start skips that line and compiles instead
    // of starting a third. Bash's -v echoes the script on standard error, so this test cannot ask
    // for empty output.
    ASSERT_EQ(chmod(file("again/configure").c_str(), 0755), 0);
    // With the header pass on, a configure check records no source either.
    ChildResult r = traced({"sh", "-c", c.line}, {"ZUL_TRACE_HDEPS=m"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The pattern matches the compile alone, not make, the configure script or the compiler's
    // children, so the count is 1 whether or not the files are recorded.
    EXPECT_EQ(db_.one("SELECT count(*) FROM build_command_table WHERE command LIKE 'gcc -c %' AND runtime >= 0"), "1")
        << "the command is recorded either way";
    EXPECT_EQ(db_.one(std::string("SELECT count(*) FROM target_file_table WHERE filename = '") + c.object + "'"),
              c.files ? "1" : "0");
    // A missing target row is not enough: source rows could still have been written without a
    // target that points to them.
    if (!c.files) {
        EXPECT_EQ(db_.one("SELECT count(*) FROM source_file_table"), "0");
    }
}

// The make cases separate goals from words that only look like them. Options before the goal are
// passed over, so "make -j2 check" counts as a check; the folder in "make -C test all" is no goal,
// so its files are recorded. MAKECMDGOALS=check in the environment counts even though the command
// line asks for all. ConftestObject has neither make nor configure above it, so there the file
// name alone decides.
INSTANTIATE_TEST_SUITE_P(
    Builds, ZulTracedAncestry,
    ::testing::Values(AncestryCase{"PlainCompile", "gcc -c -o t.o t.c", "t.o", true},
                      AncestryCase{"MakeAll", "make all", "t.o", true},
                      AncestryCase{"MakeCheck", "make check", "t.o", false},
                      AncestryCase{"MakeJobsCheck", "make -j2 check", "t.o", false},
                      AncestryCase{"MakeSilentCheck", "make -s check", "t.o", false},
                      AncestryCase{"MakeGoalsInTheEnvironment", "MAKECMDGOALS=check make all", "t.o", false},
                      AncestryCase{"MakeInFolderNamedTest", "mkdir -p test && cp Makefile t.c test && make -C test all",
                                   "t.o", true},
                      AncestryCase{"ShellRunsConfigure", "sh ./configure", "t.o", false},
                      AncestryCase{"ConfigureRunDirectly", "./configure", "t.o", false},
                      AncestryCase{"BashRunsConfigureFromBelow", "mkdir -p b && cd b && bash ../configure ../t",
                                   "../t.o", false},
                      AncestryCase{"ConfigureStartsItselfAgain", "./again/configure", "t.o", false},
                      AncestryCase{"CheckUnderConfigure", "./configure conftest", "conftest.o", false},
                      AncestryCase{"ConftestObject", "gcc -c conftest.c", "conftest.o", false}),
    [](const auto& info) { return std::string(info.param.title); });

// GCC's archive wrappers run the real tool as their child, which writes
// the archive: the archive has one row, made by the wrapper's command, as a
// linked program has one made by the compiler driver.
struct WrapperCase {
    const char* title;
    std::vector<std::string> prepare;  // run plainly before the traced command
    std::vector<std::string> wrapper;  // the traced command
    const char* child;                 // the program of the child's command row
};

void PrintTo(const WrapperCase& c, std::ostream* os) { *os << c.title; }

class ZulTracedWrapper : public ZulTracedRun, public ::testing::WithParamInterface<WrapperCase> {};

TEST_P(ZulTracedWrapper, ArchiveHasOneRowMadeByTheWrapper)
{
    const WrapperCase& c = GetParam();
    // The object is compiled without the trace, so the only commands in the database are the
    // wrapper and what it starts.
    ASSERT_EQ(plain({"gcc", "-c", "-o", "t.o", "t.c"}).status, 0);
    if (!c.prepare.empty()) {
        ASSERT_EQ(plain(c.prepare).status, 0);
    }
    ChildResult r = traced(c.wrapper);
    ASSERT_EQ(r.status, 0) << r.err;
    // The command text is recorded as the arguments joined by single spaces, so the same join
    // finds the row: {"gcc-ranlib", "libt.a"} becomes "gcc-ranlib libt.a".
    std::string text;
    for (const std::string& word : c.wrapper) {
        text += (text.empty() ? "" : " ") + word;
    }
    const std::string wrapper = command_id(text);
    ASSERT_NE(wrapper, "");
    // The wrapper passes --plugin to the real tool, and the wrapper's own text has no such option,
    // so the pattern finds the child's row and not the wrapper's. The child must name the wrapper
    // as its parent.
    EXPECT_EQ(db_.column(std::string("SELECT parent_id FROM build_command_table WHERE command LIKE '%/") + c.child +
                         " --plugin %'"),
              std::vector<std::string>{wrapper})
        << "the wrapper starts the real tool";
    // An archive that was there before has a row of its own, as an input.
    EXPECT_EQ(db_.column("SELECT command_id FROM target_file_table WHERE filename = 'libt.a' AND command_id != 0"),
              std::vector<std::string>{wrapper});
    // gcc-ar creates the archive, which gives one row. gcc-ranlib rewrites one that exists, which
    // gives two rows of the same name: the input, with command id 0, and the output, with the
    // wrapper's id.
    EXPECT_EQ(db_.one("SELECT count(*) FROM target_file_table WHERE filename = 'libt.a'"),
              c.prepare.empty() ? "1" : "2");
    // For gcc-ar the new archive depends on t.o. For gcc-ranlib the row for the output depends on
    // the row for the input, so libt.a is listed as made from libt.a; a single row for both could
    // only point to itself.
    EXPECT_EQ(db_.column("SELECT d.filename FROM target_file_table t JOIN target_target_table r ON r.target_id = t.id "
                         "JOIN target_file_table d ON d.id = r.depend_target_id WHERE t.filename = 'libt.a' "
                         "ORDER BY d.filename"),
              (c.prepare.empty() ? std::vector<std::string>{"t.o"} : std::vector<std::string>{"libt.a"}));
}

INSTANTIATE_TEST_SUITE_P(
    Wrappers, ZulTracedWrapper,
    ::testing::Values(WrapperCase{"GccAr", {}, {"gcc-ar", "rcs", "libt.a", "t.o"}, "ar"},
                      // An archive without an index, which ranlib adds.
                      WrapperCase{"GccRanlib", {"ar", "qcS", "libt.a", "t.o"}, {"gcc-ranlib", "libt.a"}, "ranlib"}),
    [](const auto& info) { return std::string(info.param.title); });

struct ParentCase {
    const char* title;
    const char* line;  // the starting command, run by a shell line
};

void PrintTo(const ParentCase& c, std::ostream* os) { *os << c.title; }

class ZulTracedParent : public ZulTracedRun, public ::testing::WithParamInterface<ParentCase> {};

// Each starter is run by an untraced shell line and compiles t.c with the same gcc command, so one
// set of queries fits all cases: the starter at the top, gcc below it, and the two children of gcc
// below that.
TEST_P(ZulTracedParent, CompilerNamesTheCommandThatStartedItAsItsParent)
{
    const ParentCase& c = GetParam();
    dir_.write("s.sh", "gcc -c -o t.o t.c\n");
    dir_.write("Makefile", "t.o: t.c\n\tgcc -c -o t.o t.c\n");
    // With check=True a failed compile raises an exception, so it reaches the test as a status
    // other than 0. The assert in spawn.py does the same for posix_spawnp.
    dir_.write("run.py", "import subprocess\nsubprocess.run(['gcc', '-c', '-o', 't.o', 't.c'], check=True)\n");
    dir_.write("spawn.py",
               "import os\npid = os.posix_spawnp('gcc', ['gcc', '-c', '-o', 't.o', 't.c'], os.environ)\n"
               "assert os.waitpid(pid, 0)[1] == 0\n");
    // Here gcc replaces Python in the same process, so the two rows share a process id and the
    // system's process tree shows no parent and child. The gcc row must still name the Python
    // command as its parent.
    dir_.write("exec.py", "import os\nos.execvp('gcc', ['gcc', '-c', '-o', 't.o', 't.c'])\n");
    ChildResult r = traced({"sh", "-c", c.line});
    ASSERT_EQ(r.status, 0) << r.err;
    // Holds for every starter, make included, because its case uses -s and so does not echo the
    // recipe.
    EXPECT_EQ(r.out + r.err, "");
    const std::string starter = command_id(c.line);
    const std::string gcc = command_id("gcc -c -o t.o t.c");
    EXPECT_NE(starter, "<0 rows>");
    EXPECT_EQ(db_.one("SELECT parent_id FROM build_command_table WHERE id = " + gcc), starter);
    EXPECT_EQ(db_.one("SELECT count(*) FROM build_command_table WHERE parent_id = " + gcc), "2")
        << "the compiler proper and the assembler name the driver";
    // The shell line above the starter leaves no row, so the chain of parents ends here with 0.
    EXPECT_EQ(db_.one("SELECT parent_id FROM build_command_table WHERE id = " + starter), "0");
}

INSTANTIATE_TEST_SUITE_P(Starters, ZulTracedParent,
                         ::testing::Values(ParentCase{"BashScript", "bash ./s.sh"},
                                           ParentCase{"DashScript", "dash ./s.sh"},
                                           ParentCase{"Make", "make -s"},
                                           ParentCase{"PythonSubprocess", "/usr/bin/python3 run.py"},
                                           ParentCase{"PythonPosixSpawn", "/usr/bin/python3 spawn.py"},
                                           ParentCase{"PythonExec", "/usr/bin/python3 exec.py"}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(ZulTracedRun, LinkerMapIsWrittenOrCopiedUnderTheLinkerCommandId)
{
    dir_.write("main.c", "int main(void) { return 0; }\n");
    // The folder given in ZUL_LD_MAP_PATH is made before the link; the maps are then looked for in
    // it under the id of the linker's row, as in maps/<id>.map.
    dir_.mkdir("maps");
    const std::vector<std::string> env = {"ZUL_LD_MAP_PATH=" + file("maps")};
    ChildResult r = traced({"gcc", "-o", "prog", "main.c"}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    // The linker is started by its path, so '%/ld %' finds it below the gcc command. After the
    // second link two rows match, and the highest id is the newer one.
    const std::string first = db_.one("SELECT max(id) FROM build_command_table WHERE command LIKE '%/ld %'");
    EXPECT_NE(read_file(file("maps/" + first + ".map")).find("Linker script and memory map"), std::string::npos);

    // The same link with a map of the user's own: own.map has to stay where it was asked for, and
    // the folder gets a copy that is equal byte for byte.
    r = traced({"gcc", "-o", "prog2", "main.c", "-Wl,-Map=own.map"}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string second = db_.one("SELECT max(id) FROM build_command_table WHERE command LIKE '%/ld %'");
    // With equal ids the checks below would read the map of the first link.
    ASSERT_NE(second, first);
    const std::string own = read_file(file("own.map"));
    EXPECT_NE(own.find("prog2"), std::string::npos) << "the user's map is where the user asked for it";
    EXPECT_EQ(read_file(file("maps/" + second + ".map")), own);
}

/* The stand-in linker, reached through a link named ld. */
class ZulTracedProbe : public ZulTracedRun {
protected:
    void SetUp() override
    {
        dir_.link(ZUL_START_PROBE, "ld");
        dir_.write("in.o", "object\n");
        dir_.mkdir("maps");
    }
    // Gives the digest that a file with this text should have in the checksum column. The tool
    // prints 64 hexadecimal digits for the 32 bytes of a SHA-256 digest and then the file name,
    // which the substr cuts off.
    std::string sha256(const std::string& text)
    {
        dir_.write("expected", text);
        return plain({"sha256sum", "expected"}).out.substr(0, 64);
    }
};

// The command has four arguments and the library adds -Map=, which makes five. Both the
// constructor and main must see the count 5 and find a null pointer at argv[5], since programs may
// walk the list up to that null instead of counting.
TEST_F(ZulTracedProbe, WidenedArgumentsEndWithANullAndReachTheConstructor)
{
    ChildResult r = traced({"./ld", "-o", "out.bin", "in.o"}, {"ZUL_LD_MAP_PATH=" + file("maps")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The row keeps the command as it was typed, without the added argument. The id is read before
    // the second run below, which adds another row with the same text.
    const std::string id = db_.one("SELECT id FROM build_command_table WHERE command = './ld -o out.bin in.o'");
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"init 5 null", "main 5 null", "arg 0 ./ld", "arg 1 -o",
                                                         "arg 2 out.bin", "arg 3 in.o",
                                                         "arg 4 -Map=" + file("maps") + "/" + id + ".map"}));
    EXPECT_EQ(read_file(file("maps/" + id + ".map")), "map of probe\n");

    r = traced({"./ld", "-o", "out.bin", "in.o"});
    EXPECT_EQ(lines_of(r.out)[1], "main 4 null") << "no map folder, no extra argument";
}

TEST_F(ZulTracedProbe, OwnMapIsCopiedAfterItsStreamIsFlushed)
{
    ChildResult r = traced({"./ld", "-o", "out.bin", "-Map", "own.map", "in.o"}, {"ZUL_LD_MAP_PATH=" + file("maps")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out)[1], "main 6 null");
    const std::string id = db_.one("SELECT id FROM build_command_table");
    EXPECT_EQ(read_file(file("maps/" + id + ".map")), "map of probe\n");
}

struct EndCase {
    const char* title;
    const char* end;
    bool buffered;  // the output is left in its stream for the end of the process
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.title; }

class ZulTracedEnd : public ZulTracedProbe, public ::testing::WithParamInterface<EndCase> {};

// The end is reached by exit, by _exit or by a return from main, and each must lead to one
// recording of out.bin in its final state while the status 5 passes through unchanged.
TEST_P(ZulTracedEnd, OutputsAreRecordedOnceWithTheProgramsStatus)
{
    std::vector<std::string> env = {std::string("PROBE_END=") + GetParam().end, "PROBE_STATUS=5",
                                    "PROBE_CONTENT=first", "PROBE_CONTENT2=second"};
    if (GetParam().buffered) {
        env.push_back("PROBE_BUFFERED=1");
    }
    ChildResult r = traced({"./ld", "-o", "out.bin", "in.o"}, env);
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.err, "");
    // In the fork case the parent writes out.bin again after its child has left, so the last
    // content is "second"; in the others PROBE_CONTENT2 is never used. The std::string makes this
    // a comparison of text and not of pointers.
    const std::string last = GetParam().end == std::string("fork") ? "second\n" : "first\n";
    // The whole column is compared, so a second row fails the test as well as a wrong digest. A
    // recording made by the forked child would carry the digest of "first", and one made before
    // the streams are flushed would carry that of an empty file.
    EXPECT_EQ(db_.column("SELECT checksum FROM target_file_table WHERE filename = 'out.bin'"),
              std::vector<std::string>{sha256(last)})
        << "a forked child that leaves through _exit records nothing";
    EXPECT_EQ(db_.one("SELECT count(*) FROM build_command_table WHERE runtime >= 0"), "1");
}

// The buffered cases end through exit or return because those flush the open streams; _exit drops
// what they hold, and out.bin would stay empty.
INSTANTIATE_TEST_SUITE_P(Roads, ZulTracedEnd,
                         ::testing::Values(EndCase{"Exit", "exit", false},
                                           EndCase{"UnderscoreExit", "_exit", false},
                                           EndCase{"ForkedChildUnderscoreExit", "fork", false},
                                           EndCase{"ExitWithOutputInItsStream", "exit", true},
                                           EndCase{"ReturnWithOutputInItsStream", "return", true}),
                         [](const auto& info) { return std::string(info.param.title); });

struct StatusCase {
    const char* title;
    std::vector<std::string> argv;
    int status;
    // Used as a LIKE pattern, so it may end in % to stand for the rest of the command line.
    const char* recorded;  // a command row with a run time, or null
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.title; }

class ZulTracedStatus : public ZulTracedRun, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ZulTracedStatus, ExitStatusIsKeptAndNothingIsPrinted)
{
    const StatusCase& c = GetParam();
    ChildResult r = traced(c.argv);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    if (c.recorded != nullptr) {
        EXPECT_EQ(db_.one(std::string("SELECT runtime >= 0 FROM build_command_table WHERE command LIKE '") +
                          c.recorded + "'"),
                  "1");
    }
}

// The two Python cases differ in the parent: the test program starts the first, a shell the
// second, and only the second asks for a row. The "exit $?" after the command passes the 7 on and
// keeps bash alive as the parent, as bash may replace itself with a command that is the last one
// in its line.
INSTANTIATE_TEST_SUITE_P(
    Programs, ZulTracedStatus,
    ::testing::Values(StatusCase{"ShellExit", {"sh", "-c", "exit 3"}, 3, nullptr},
                      StatusCase{"PythonUnderscoreExit", {"/usr/bin/python3", "-c", "import os; os._exit(7)"}, 7,
                                 nullptr},
                      StatusCase{"PythonStartedByBash",
                                 {"bash", "-c", "/usr/bin/python3 -c 'import os; os._exit(7)'; exit $?"}, 7,
                                 "/usr/bin/python3 -c %"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(ZulTracedRun, ProgramsInputAndOutputAreLeftAlone)
{
    // Every follow-up tool is /bin/echo, so each one that runs prints its arguments. That makes
    // any tool that shares the compiler's standard output visible in the comparison with the plain
    // run.
    const std::vector<std::string> env = {
        "ZUL_TRACE_HDEPS=m", "ZUL_TRACE_BUILDLIST=gcc", "ZUL_TRACE_TOOLNAME=/bin/echo",
        "ZUL_TRACE_BACKWARD_TOOLNAME=/bin/echo", "ZUL_TRACE_OUTPUT_TOOLNAME=/bin/echo"};
    ChildResult preprocessed = traced({"gcc", "-E", "t.c"}, env);
    ASSERT_EQ(preprocessed.status, 0) << preprocessed.err;
    EXPECT_EQ(preprocessed.out, plain({"gcc", "-E", "t.c"}).out);
    EXPECT_NE(preprocessed.err.find("gcc -E t.c"), std::string::npos) << "the follow-up tools print on stderr";

    // The source comes through standard input, which child processes share along with its read
    // position: a helper that read from it would take bytes away from the compiler. "-x c" is
    // needed because "-" has no suffix to tell the language. The first compile prints nothing, so
    // the output should equal that of gcc -E alone.
    ChildResult piped = traced({"sh", "-c", "gcc -x c -c -o piped.o - < t.c && gcc -E - < t.c"}, env);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, plain({"sh", "-c", "gcc -E - < t.c"}).out);
    // The same compile without the library gives the object to compare with; a source that was cut
    // short would give a different one.
    ASSERT_EQ(plain({"sh", "-c", "gcc -x c -c -o plain.o - < t.c"}).status, 0);
    EXPECT_EQ(read_file(file("piped.o")), read_file(file("plain.o"))) << "the compiler read all of its input";
}

TEST_F(ZulTracedRun, ShellThatTakesOverLowDescriptorsKeepsItsOwnBytes)
{
    // A script run by a shell is traced itself (its parent is a shell); it
    // takes over descriptors 3 to 9 as configure scripts do, compiles with
    // them open, and lists what it holds while it runs.
    dir_.write("fds.sh",
               "exec 3>f3 4>f4 5>>f5 6>f6 7>f7 8>f8 9>f9\n"
               "for n in 3 4 5 6 7 8 9; do echo \"first $n\" >&$n; done\n"
               "gcc -c -o t.o t.c\n"
               "for n in 3 4 5 6 7 8 9; do echo \"second $n\" >&$n; done\n"
               "ls -l /proc/$$/fd/ > held\n");
    ChildResult r = traced({"sh", "-c", "sh ./fds.sh"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    // Each file must hold exactly its two lines, one written before the compile and one after. A
    // descriptor that was closed or moved would lose a line, and one that the library wrote to
    // would have bytes in between.
    for (int n = 3; n <= 9; ++n) {
        EXPECT_EQ(read_file(file("f" + std::to_string(n))),
                  "first " + std::to_string(n) + "\nsecond " + std::to_string(n) + "\n");
    }
    // The listing shows the target of each open descriptor, so a database that the shell still
    // held open would appear by name.
    EXPECT_EQ(read_file(file("held")).find("trace.db"), std::string::npos) << read_file(file("held"));
    const std::string script = command_id("sh ./fds.sh");
    const std::string gcc = command_id("gcc -c -o t.o t.c");
    EXPECT_EQ(db_.one("SELECT parent_id FROM build_command_table WHERE id = " + gcc), script);
    EXPECT_EQ(db_.one("SELECT count(*) FROM build_command_table WHERE runtime < 0"), "0");
    EXPECT_EQ(made_from("t.o"), std::vector<std::string>{"t.c"});
}

/* The base name of a command text's program. */
std::string program_of(const std::string& text)
{
    // Without a space, find gives npos and substr keeps the whole text; without a slash, npos + 1
    // wraps to 0 and the whole word is kept. So "/usr/bin/as -o t.o" gives "as" and "gcc" gives
    // "gcc".
    const std::string first = text.substr(0, text.find(' '));
    return first.substr(first.rfind('/') + 1);
}

TEST_F(ZulTracedRun, ResponseFilesLeaveOneRowPerStart)
{
    dir_.write("a.rsp", "-O1 -DNAME=1\n");
    dir_.write("members", "t.o\n");
    dir_.write("link.rsp", "-Wl,--as-needed\n");
    dir_.write("main.c", "int main(void) { return 0; }\n");
    // strace is the oracle of what started: every program that a successful
    // execve ran.
    ChildResult r = traced({"strace", "-f", "-qq", "-e", "trace=execve", "-e", "signal=none", "-o", "starts", "sh",
                            "-c",
                            "gcc -c t.c -o t.o @a.rsp && ar rcs libt.a @members && gcc -o prog main.c @link.rsp"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> started;
    for (const std::string& line : lines_of(read_file(file("starts")))) {
        const size_t open = line.find("execve(\"");
        // Failed starts, such as the tries along PATH, end in an error and not in " = 0", so they
        // are left out. The size is tested first because size() - 4 would wrap around on a shorter
        // line.
        if (open != std::string::npos && line.size() > 4 && line.compare(line.size() - 4, 4, " = 0") == 0) {
            // The opening text execve(" is 8 characters long, so this is where the path starts; it
            // runs up to the next quote.
            const size_t from = open + 8;
            const std::string program = program_of(line.substr(from, line.find('"', from) - from));
            // Leave out the shell line and the library's own helpers.
            if (program != "sh" && program != "strace" && program != "sha256sum" && program != "file") {
                started.push_back(program);
            }
        }
    }
    std::vector<std::string> rows;
    for (const std::string& text : db_.column("SELECT command FROM build_command_table")) {
        rows.push_back(program_of(text));
    }
    // Programs that run side by side may get their rows in another order than strace saw them
    // start, so only the sorted lists can be compared.
    std::sort(started.begin(), started.end());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, started);
    // The compile gives gcc, cc1 and as; the archive gives ar; the link gives gcc, cc1, as,
    // collect2 and ld: nine in all. Spelling them out keeps the comparison above from passing on
    // two lists that lack the same program.
    EXPECT_EQ(rows, (std::vector<std::string>{"ar", "as", "as", "cc1", "cc1", "collect2", "gcc", "gcc", "ld"}));
    EXPECT_EQ(db_.one("SELECT count(*) FROM build_command_table WHERE runtime < 0"), "0");
    // The row keeps @a.rsp as typed instead of the options that the file holds.
    EXPECT_NE(command_id("gcc -c t.c -o t.o @a.rsp"), "<0 rows>");
    EXPECT_NE(command_id("ar rcs libt.a @members"), "<0 rows>");
    EXPECT_EQ(made_from("t.o"), std::vector<std::string>{"t.c"});
}

TEST_F(ZulTracedRun, StaticLinkIsMadeFromTheArchives)
{
    dir_.write("main.c", "int main(void) { return 0; }\n");
    ChildResult r = traced({"gcc", "-static", "-o", "sprog", "main.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> libraries;
    for (const std::string& name :
         db_.column("SELECT d.filename FROM target_file_table t JOIN target_target_table r ON r.target_id = t.id "
                    "JOIN target_file_table d ON d.id = r.depend_target_id WHERE t.filename = 'sprog'")) {
        const std::string base = name.substr(name.rfind('/') + 1);
        // A search from the end that may only match at position 0 tests for a prefix. The dot in
        // "libc." lets libc.a and libc.so.6 through but not libcrypt.a; "ld-linux" is the dynamic
        // loader. A static link must leave libc.a alone in this list, while other archives are not
        // compared.
        if (base.rfind("libc.", 0) == 0 || base.rfind("ld-linux", 0) == 0) {
            libraries.push_back(base);
        }
    }
    EXPECT_EQ(libraries, std::vector<std::string>{"libc.a"});
}

// Sixteen builds at once, each a shell compiling its own source, all
// traced into one database: every compile has its row and its object.
TEST_F(ZulTracedRun, SixteenBuildsAtOnceLoseNoRow)
{
    for (int i = 0; i < 16; ++i) {
        dir_.write("b" + std::to_string(i) + ".c", "int f" + std::to_string(i) + "(void) { return 1; }\n");
    }
    // Each process is waited for by its own id because a bare wait returns 0 whatever the jobs
    // returned, and a failed build would go unseen.
    ChildResult r = traced({"sh", "-c",
                            "pids=; for i in $(seq 0 15); do sh -c \"gcc -c -o b$i.o b$i.c\" & pids=\"$pids $!\"; done; "
                            "status=0; for p in $pids; do wait $p || status=1; done; exit $status"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(db_.one("PRAGMA integrity_check"), "ok");
    // GLOB has to match the whole text, so neither the shell lines nor the children of gcc are
    // counted. Asking for a run time as well shows that both the start and the end of all sixteen
    // got through.
    EXPECT_EQ(db_.one("SELECT count(*) FROM build_command_table WHERE command GLOB 'gcc -c -o b*.o b*.c' AND "
                      "runtime >= 0"),
              "16");
    // Counts different names, b0.o to b15.o, so one object recorded twice cannot make up for one
    // that is missing.
    EXPECT_EQ(db_.one("SELECT count(DISTINCT filename) FROM target_file_table WHERE filename GLOB 'b*.o'"), "16");
}

// Compilers killed outright while they run, wherever the signal finds them
// (starting, compiling, writing their trace at exit), leave the database
// whole and open to the next compile, which is recorded in full.
TEST_F(ZulTracedRun, KilledCompilersLeaveTheDatabaseWhole)
{
    std::string big;
    for (int i = 0; i < 400; ++i) {  // about a second of compiling, longer than the last wait
        big += "int f" + std::to_string(i) + "(int x) { return x * " + std::to_string(i) + " + (x >> 3); }\n";
    }
    dir_.write("big.c", big);
    // timeout kills the compiler's whole process group: driver, compiler
    // proper and assembler.
    ChildResult r = traced({"sh", "-c",
                            "for d in 0.05 0.2 0.5; do timeout -s KILL $d gcc -O2 -c -o big.o big.c; done; "
                            "gcc -c -o t.o t.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The shell may report the killed commands on standard error, so only the library's own
    // messages are ruled out.
    EXPECT_EQ(r.err.find("ZUL_ENV"), std::string::npos) << r.err;
    EXPECT_EQ(db_.one("PRAGMA integrity_check"), "ok");
    // The rows of the killed compilers are not checked, since they had no chance to record an end.
    // This one must have a run time, which a lock left behind by a dead process would prevent.
    EXPECT_EQ(db_.one("SELECT runtime >= 0 FROM build_command_table WHERE command = 'gcc -c -o t.o t.c'"), "1");
    EXPECT_EQ(made_from("t.o"), std::vector<std::string>{"t.c"});
}

struct UntracedCase {
    const char* title;
    const char* database;  // relative to the scratch folder; "" leaves ZUL_TRACE_OUTPUT unset
    // A part of the message that must appear in every line the library prints for this case.
    const char* reason;
};

void PrintTo(const UntracedCase& c, std::ostream* os) { *os << c.title; }

class ZulUntraced : public ZulTracedRun, public ::testing::WithParamInterface<UntracedCase> {};

TEST_P(ZulUntraced, BuildRunsAsWithoutTheTraceWithOneLinePerCommand)
{
    const UntracedCase& c = GetParam();
    // The syntax error stops the compiler proper, so the assembler is never started. It also shows
    // that a failing status and its diagnostics come through unchanged.
    dir_.write("bad.c", "int broken(void) { return }\n");
    dir_.write("garbage.db", std::string(8192, 'g'));
    dir_.mkdir("folder.db");
    std::vector<std::string> env = {"ZUL_TRACE_ENABLE=yes"};
    if (c.database[0] != '\0') {
        env.push_back("ZUL_TRACE_OUTPUT=" + file(c.database));
    }
    // A full disk: writes beyond a small size fail (the signal that would
    // stop the writer is ignored, as a build's own tools see ENOSPC).
    const std::string limit = c.title == std::string("FullDisk") ? "trap '' XFSZ; ulimit -f 16; " : "";
    // A database the build may read but not write. Root writes any file,
    // so a test run as root runs the build as nobody.
    std::vector<std::string> runner;
    // Filled in the ReadOnly case alone; the database is created while it can still be written,
    // and its mode is changed only afterwards.
    std::optional<TraceDbFile> readonly;
    if (c.title == std::string("ReadOnly")) {
        readonly.emplace(file(c.database));
        ASSERT_TRUE(readonly->ok());
        ASSERT_EQ(chmod(readonly->path().c_str(), 0444), 0);
        if (geteuid() == 0) {
            // The build runs as another user then, and needs to be able to create t.o in this
            // folder.
            ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
            runner = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
        }
    }
    for (const char* line : {"gcc -c -o t.o t.c", "gcc -c bad.c"}) {
        ChildSpec spec;
        // The runner is empty unless the build has to change its user, so the command normally
        // starts with sh.
        spec.argv = runner;
        spec.argv.insert(spec.argv.end(), {"sh", "-c", limit + line});
        spec.env = env;
        spec.cwd = dir_.path();
        ChildResult r = run_child(spec);
        // The rest of the spec, trace variables included, stays the same, so any difference
        // between the two runs comes from the preloaded library.
        spec.preload = false;
        ChildResult p = run_child(spec);
        EXPECT_EQ(r.status, p.status) << line;
        EXPECT_EQ(r.out, p.out) << line;
        std::vector<std::string> extra;
        for (const std::string& l : lines_of(r.err)) {
            if (l.rfind("ZUL_ENV: ", 0) == 0) {
                extra.push_back(l);
            }
        }
        // Each trace line adds its length and a newline, so two lines of 60 characters must make
        // the output exactly 122 bytes longer. Anything else the library printed, or a compiler
        // message it swallowed, would break the sum.
        EXPECT_EQ(r.err.size() - p.err.size(), [&] {
            size_t n = 0;
            for (const std::string& l : extra) {
                n += l.size() + 1;
            }
            return n;
        }()) << "nothing but the trace lines is added\n"
             << r.err;
        // One line from each traced process: the driver, the compiler proper
        // and, when it gets that far, the assembler.
        EXPECT_GE(extra.size(), 2u) << r.err;
        EXPECT_LE(extra.size(), 3u) << r.err;
        for (const std::string& l : extra) {
            EXPECT_NE(l.find(c.reason), std::string::npos) << l;
        }
    }
}

// The reasons keep apart a database that cannot be opened, as when it is missing or is a folder,
// and one that opens but cannot be written, as with garbage content, a full disk or a read-only
// file. FullDisk uses the fixture's own trace.db, since that case needs a valid database.
INSTANTIATE_TEST_SUITE_P(
    Databases, ZulUntraced,
    ::testing::Values(UntracedCase{"Missing", "none.db", "none.db cannot be opened; the command is not traced"},
                      UntracedCase{"Folder", "folder.db", "folder.db cannot be opened"},
                      UntracedCase{"NotADatabase", "garbage.db", "garbage.db cannot be written"},
                      UntracedCase{"NoOutputVariable", "", "ZUL_TRACE_OUTPUT names no trace database"},
                      UntracedCase{"FullDisk", "trace.db", "trace.db cannot be written"},
                      UntracedCase{"ReadOnly", "readonly.db", "readonly.db cannot be written (the database is read-only)"}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
