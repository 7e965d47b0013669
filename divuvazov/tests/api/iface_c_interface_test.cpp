// The C interface of zadozadavaza.so, loaded by path: null checks and their
// messages, the setters, the run's results and failures, and the getters.
// Every test loads a private copy of the library, so that its process-wide
// state is fresh.
#include <dirent.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "IfaceLibrary.h"

namespace {

// Drives the library's C functions through a private copy and judges them by return values, log
// lines and result files. In general a subject goes through create, the setters, process, the
// getters and release, and the texts of the getters are read before the release. Subject does the
// create and the setters, and Run adds process and release for tests that need just the code and
// the files. The subjects of a test log to the one file of cfg, so Log and Logged see the lines of
// the earlier runs too.
class CInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_LIBRARY();
        ASSERT_TRUE(lib.Load(CopyLibrary(tree, "lib")));
        cfg = WriteLogCfg(tree, "log", "divuvazov.log");
        out = tree.MakeDir("out");
    }
    std::string Log() const
    {
        const std::string text = ReadWholeFile(tree.Path("log/divuvazov.log"));
        // An absent log reads as empty, so that its size can serve as the starting offset for text
        // a later call adds.
        return text == "<missing>" ? "" : text;
    }
    bool Logged(const std::string& level, const std::string& function, const std::string& text) const
    {
        return Log().find("[" + level + "] [DivuvazovInterface:" + function + ":" + text + "\n") !=
               std::string::npos;
    }
    // A subject for source, configured in the driver's order.
    void* Subject(const std::string& source, const std::vector<const char*>& defs = {},
                  const std::vector<const char*>& x86 = {})
    {
        void* subject = lib.create(cfg.c_str());
        EXPECT_NE(subject, nullptr);
        lib.setProj(subject, nullptr, 0);
        // data() of an empty vector may be null; with a count of 0 that must leave the rest of the
        // setup usable. The cast drops just the constness of the array, which the C signature does
        // not carry.
        lib.setDefs(subject, const_cast<const char**>(defs.data()), static_cast<int>(defs.size()));
        lib.setSrc(subject, source.c_str());
        lib.setOutputPath(subject, out.c_str());
        lib.setWhiteList(subject, const_cast<const char**>(x86.data()), static_cast<int>(x86.size()), "X86");
        return subject;
    }
    // Gives the code of process for a fresh subject and releases it, so a caller can look at the
    // files and the log but not at the getters.
    int Run(const std::string& source, const std::vector<const char*>& defs = {},
            const std::vector<const char*>& x86 = {})
    {
        void* subject = Subject(source, defs, x86);
        const int result = lib.process(subject);
        lib.release(subject);
        return result;
    }

    TempTree tree;
    // Members are destroyed in reverse order, so the library goes before the tree that holds its
    // copied file.
    DivuvazovLibrary lib;
    std::string cfg;
    std::string out;
};

}  // namespace

TEST_F(CInterfaceTest, NullArgumentsAreRefusedWithTheirMessage)
{
    void* subject = lib.create(cfg.c_str());
    ASSERT_NE(subject, nullptr);
    const char* names[] = {"A"};
    const char* nullName[] = {nullptr};

    struct Call {
        const char* function;
        // Chooses the message: functions whose handle is the only pointer say that divuvazov is
        // nullptr, the others share one text for the handle and their other pointers.
        bool handleOnly;
        std::function<void()> call;
    };
    const std::vector<Call> calls = {
        {"FreeDivuvazovSubject", true, [&] { lib.release(nullptr); }},
        {"SetGccFormat", true, [&] { lib.setGcc(nullptr); }},
        {"Process", true, [&] { EXPECT_EQ(lib.process(nullptr), -1); }},
        {"GetIncludeFiles", true, [&] { EXPECT_EQ(lib.getIncludes(nullptr), nullptr); }},
        {"GetMacroDefines", true, [&] { EXPECT_EQ(lib.getMacros(nullptr), nullptr); }},
        {"SetSrcFileName", false, [&] { lib.setSrc(nullptr, "a.c"); }},
        {"SetSrcFileName", false, [&] { lib.setSrc(subject, nullptr); }},
        {"SetOutputPath", false, [&] { lib.setOutputPath(subject, nullptr); }},
        {"SetOutputFileName", false, [&] { lib.setOutputFileName(subject, nullptr); }},
        {"SetOutputJsonFileName", false, [&] { lib.setOutputJsonFileName(nullptr, "x.json"); }},
        {"SetWhiteList", false, [&] { lib.setWhiteList(subject, nullptr, 1, "X86"); }},
        {"SetWhiteList", false, [&] { lib.setWhiteList(subject, names, 1, nullptr); }},
        {"SetSysIncludePaths", false, [&] { lib.setSys(subject, nullptr, 1); }},
        {"SetProjIncludePaths", false, [&] { lib.setProj(nullptr, names, 1); }},
        {"SetPreDefineMacros", false, [&] { lib.setDefs(subject, nullptr, 1); }},
    };
    for (const Call& c : calls) {
        const std::string before = Log();
        c.call();
        const std::string added = Log().substr(before.size());
        const std::string message = c.handleOnly ? "divuvazov is nullptr" : "The input parameter pointer has a null pointer.";
        EXPECT_EQ(added, "[ERROR] [DivuvazovInterface:" + std::string(c.function) + ":" + message + "\n")
            << c.function;
    }

    // Null elements are empty texts: an empty white-list name and an empty
    // folder are refused without a message.
    const std::string before = Log();
    lib.setWhiteList(subject, nullName, 1, "X86");
    lib.setProj(subject, nullName, 1);
    lib.setDefs(subject, names, 0);
    lib.setWhiteList(subject, names, -3, "ARM");
    EXPECT_EQ(Log(), before);
    lib.release(subject);
}

TEST_F(CInterfaceTest, SourceThatDoesNotResolve)
{
    void* subject = lib.create(cfg.c_str());
    lib.setSrc(subject, "/no/such/file.c");
    EXPECT_TRUE(Logged("WARNING", "SetSrcFileName", "Set src filename is not existed! filename: /no/such/file.c"));
    // The setter has no return value, so the refused name shows here: the subject still has no
    // source, and process stops before it reads anything.
    EXPECT_EQ(lib.process(subject), -1);
    EXPECT_NE(Log().find("Preprocess file is empty!"), std::string::npos);
    EXPECT_TRUE(Logged("ERROR", "Process", "InitScheduler return value: -1."));
    // Nothing was read: both lists are empty.
    EXPECT_STREQ(lib.getIncludes(subject), "");
    lib.release(subject);

    // A source never set fails the same way.
    subject = lib.create(cfg.c_str());
    EXPECT_STREQ(lib.getIncludes(subject), "");
    EXPECT_EQ(lib.process(subject), -1);
    lib.release(subject);
}

TEST_F(CInterfaceTest, OutputsBesideTheSourceWithoutAnOutputFolder)
{
    const std::string source = tree.Write("src/a.c", "int a;\n");
    void* subject = lib.create(cfg.c_str());
    lib.setSrc(subject, source.c_str());
    lib.setOutputPath(subject, "/no/such/folder");
    EXPECT_TRUE(Logged("WARNING", "SetOutputPath", "Set output path is not existed! outputPath: /no/such/folder"));
    EXPECT_EQ(lib.process(subject), 0);
    EXPECT_TRUE(Logged("INFO", "Process", "Preprocess return value: 0."));
    lib.release(subject);
    EXPECT_NE(ReadWholeFile(tree.Path("src/a.i")).find("int a;"), std::string::npos);
    EXPECT_NE(ReadWholeFile(tree.Path("src/a.json")), "<missing>");
}

TEST_F(CInterfaceTest, OutputNamesTakeEffectWithAnOutputFolder)
{
    const std::string source = tree.Write("src/a.c", "int a;\n");
    void* subject = lib.create(cfg.c_str());
    lib.setSrc(subject, source.c_str());
    lib.setOutputPath(subject, out.c_str());
    lib.setOutputFileName(subject, "pre.txt");
    lib.setOutputJsonFileName(subject, "result.txt");
    ASSERT_EQ(lib.process(subject), 0);
    lib.release(subject);
    EXPECT_NE(ReadWholeFile(out + "/pre.txt").find("int a;"), std::string::npos);
    EXPECT_NE(ReadWholeFile(out + "/result.txt").find("\"includeFileList\""), std::string::npos);
}

TEST_F(CInterfaceTest, GettersListReadHeadersAndDefinedMacros)
{
    tree.Write("src/h.h", "#define FROM_HEADER 1\n");
    tree.Write("src/part.c", "int part;\n");
    // part.c is read like the header but must not be listed as one, and B is undefined again, so
    // it must be missing from the macro list at the end.
    const std::string source = tree.Write("src/a.c",
                                          "#include \"h.h\"\n#include \"part.c\"\n#define A 1\n#define B 2\n#undef B\n");
    void* subject = Subject(source, {}, {"WL_ONLY", "A"});
    ASSERT_EQ(lib.process(subject), 0);
    const std::string includes = lib.getIncludes(subject);
    EXPECT_EQ(includes.find(tree.Path("src/h.h") + "\n"), 0U) << includes;
    EXPECT_EQ(includes.find("part.c"), std::string::npos) << includes;
    EXPECT_EQ(includes.find("a.c"), std::string::npos) << includes;

    // The line feed in front puts the first name between two line feeds like the others, so a
    // search for A cannot match inside a longer name.
    const std::string macros = std::string("\n") + lib.getMacros(subject);
    EXPECT_NE(macros.find("\nA\n"), std::string::npos);
    EXPECT_NE(macros.find("\nFROM_HEADER\n"), std::string::npos);
    EXPECT_NE(macros.find("\n__FILE__\n"), std::string::npos);
    EXPECT_EQ(macros.find("\nB\n"), std::string::npos);
    EXPECT_EQ(macros.find("\nWL_ONLY\n"), std::string::npos);
    lib.release(subject);
}

TEST_F(CInterfaceTest, DefinitionsAreEnteredSortedOnceAndFirstWins)
{
    const std::string source = tree.Write("src/d.c", "int a = A; int b = B; int q = Q; int g = __GNUC__;\n");
    // Sorted, the list is A, A=3, B=2, Q and __GNUC__, with the second B=2 gone. A without a value
    // means 1 and A=3 comes too late. Q becomes 7, the output of the command between its
    // backquotes, and the user's __GNUC__ wins over the host's.
    ASSERT_EQ(Run(source, {"B=2", "A=3", "B=2", "A", "Q=`echo 7`", "__GNUC__=4"}), 0);
    const std::string pre = ReadWholeFile(out + "/d.i");
    // "A" sorts before "A=3": A is 1.
    EXPECT_NE(pre.find("int a = 1; int b = 2; int q = 7; int g = 4;"), std::string::npos) << pre;
}

TEST_F(CInterfaceTest, WhiteListBitsJoinDefinedNames)
{
    const std::string source = tree.Write("src/w.c",
                                          "#if MY_X86\nint x = MY_X86;\n#endif\n"
                                          "#ifdef LOWER\n#endif\n");
    void* subject = lib.create(cfg.c_str());
    const char* defs[] = {"MY_X86=5", "LOWER"};
    lib.setDefs(subject, defs, 2);
    lib.setSrc(subject, source.c_str());
    lib.setOutputPath(subject, out.c_str());
    const char* x86[] = {"MY_X86"};
    const char* lower[] = {"LOWER"};
    lib.setWhiteList(subject, x86, 1, "X86");
    lib.setWhiteList(subject, lower, 1, "x86");  // not a platform name: bits 0
    ASSERT_EQ(lib.process(subject), 0);
    lib.release(subject);

    const auto json = nlohmann::json::parse(ReadWholeFile(out + "/w.json"));
    ASSERT_EQ(json["blockListInFile"].size(), 1U) << json.dump();
    const auto& blocks = json["blockListInFile"][0]["blockList"];
    ASSERT_EQ(blocks.size(), 1U);
    EXPECT_EQ(blocks[0]["startLine"], 1);
    EXPECT_EQ(blocks[0]["archType"].dump(), "[1]");
    // The definition stayed.
    EXPECT_NE(ReadWholeFile(out + "/w.i").find("int x = 5;"), std::string::npos);
}

TEST_F(CInterfaceTest, LineMarkersInTheGccFormat)
{
    const std::string source = tree.Write("src/g.c", "#line 100 \"foo.c\"\nint a;\n");
    for (const bool gcc : {false, true}) {
        void* subject = lib.create(cfg.c_str());
        lib.setSrc(subject, source.c_str());
        lib.setOutputPath(subject, out.c_str());
        if (gcc) {
            lib.setGcc(subject);
        }
        ASSERT_EQ(lib.process(subject), 0);
        lib.release(subject);
        // The comparison with gcc checks both ways: the marker must be there after setGcc and
        // absent without it. The second round writes over the g.i of the first.
        EXPECT_EQ(ReadWholeFile(out + "/g.i").find("# 100 foo.c") != std::string::npos, gcc);
    }
}

TEST_F(CInterfaceTest, AFailedRunLeavesNoResultOfAnEarlierRun)
{
    const std::string source = tree.Write("src/a.c", "int a;\n");
    ASSERT_EQ(Run(source), 0);
    ASSERT_NE(ReadWholeFile(out + "/a.json"), "<missing>");
    // The ".i" cannot be opened now: the run fails and the old result is gone.
    ASSERT_EQ(unlink((out + "/a.i").c_str()), 0);
    tree.MakeDir("out/a.i");
    EXPECT_EQ(Run(source), -1);
    EXPECT_EQ(ReadWholeFile(out + "/a.json"), "<missing>");
}

// A run that fails part way (here at an include that is not found, after
// much text) leaves neither its partial ".i" nor the result of an earlier
// run, and no hidden file of its text.
TEST_F(CInterfaceTest, AFailedRunLeavesNoHalfResult)
{
    const std::string source = tree.Write("src/a.c", "int a;\n");
    ASSERT_EQ(Run(source), 0);
    ASSERT_NE(ReadWholeFile(out + "/a.i").find("int a;"), std::string::npos);
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += "int line" + std::to_string(i) + ";\n";
    }
    tree.Write("src/a.c", text + "#include \"not_there.h\"\nint b;\n");
    EXPECT_EQ(Run(source), -1);
    EXPECT_EQ(ReadWholeFile(out + "/a.i"), "<missing>");
    EXPECT_EQ(ReadWholeFile(out + "/a.json"), "<missing>");
    DIR* folder = opendir(out.c_str());
    ASSERT_NE(folder, nullptr);
    std::vector<std::string> left;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            left.push_back(name);
        }
    }
    closedir(folder);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(left.empty()) << left.front();
}

// Whoever may write the output folder may put a link under a result's
// hidden name at any moment: what a run writes still stays in the folder.
// Another process swaps every hidden file that appears there for a link to
// a file outside while a batch of runs goes on.
TEST_F(CInterfaceTest, LinksSwappedInForHiddenResultsReceiveNothing)
{
    const std::string victim = tree.Write("outside/victim", "");
    const std::string source = tree.Write("src/a.c", "int a;\n#ifdef __x86_64__\nint b;\n#endif\n");
    // The child writes one byte here once its watch is set. Without that signal the first runs
    // could pass unseen.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t swapper = fork();
    ASSERT_NE(swapper, -1);
    if (swapper == 0) {
        const int events = inotify_init1(IN_CLOEXEC);
        if (events < 0 || inotify_add_watch(events, out.c_str(), IN_CREATE) < 0) {
            // _exit leaves the child without running the exit handlers and destructors it shares
            // with the parent, which could act on the same folder.
            _exit(1);
        }
        (void)!write(ready[1], "x", 1);
        alignas(inotify_event) char buffer[4096];
        for (unsigned n = 0;; ++n) {
            const ssize_t got = read(events, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // An event is its header plus len bytes of name. The offset moves on before the
                // test below, since continue would otherwise read the same event for ever.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                // Names without a leading dot are skipped, and so are the child's own .link files:
                // creating one raises an event too, and answering it would make the next, without
                // end.
                if (event->len == 0 || event->name[0] != '.' || std::string(event->name).rfind(".link", 0) == 0) {
                    continue;
                }
                // symlink fails when the name is taken, but rename replaces it in one step, so the
                // link is made under a name of its own first.
                const std::string link = out + "/.link" + std::to_string(n);
                if (symlink(victim.c_str(), link.c_str()) == 0) {
                    (void)rename(link.c_str(), (out + "/" + event->name).c_str());
                }
            }
        }
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // A hidden file swapped after it was made is renamed into place as the
    // link: such results show that the swaps did happen.
    int linkedResults = 0;
    for (int i = 0; i < 200; ++i) {
        (void)Run(source);
        for (const char* name : {"/a.i", "/a.json"}) {
            struct stat info {};
            // lstat looks at the link itself; stat would follow it to the victim and count none.
            linkedResults += lstat((out + name).c_str(), &info) == 0 && S_ISLNK(info.st_mode) ? 1 : 0;
        }
    }
    kill(swapper, SIGKILL);
    // Waiting for the killed child makes sure that no swap is still under way when the checks read
    // the files.
    waitpid(swapper, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(ReadWholeFile(victim), "");
    // At least one swap must have hit, or the empty victim would prove nothing. The swaps race
    // with the runs, which is why there are 200 of them.
    EXPECT_GT(linkedResults, 0);
}

// A line feed in a name cannot put a false line into the log: names are
// written escaped, in the lines of the C interface and of the run alike,
// and so are the characters of a source that a line names.
TEST_F(CInterfaceTest, NamesWithLineFeedsForgeNoLogLine)
{
    const std::string forged = "\n2026-12-18 10:00:00 [ERROR] forged \x1b[2K";
    // The same text as the log must show it: a backslash and n for the line feed, and the four
    // characters \x1b for the escape byte.
    const std::string written = "\\n2026-12-18 10:00:00 [ERROR] forged \\x1b[2K";
    const std::string source = tree.Write("src/a" + forged + ".c", "int a;\n");
    (void)Run(source);
    (void)Run(tree.Write("src/delimiter.cpp", "const char* s = R\"\n(x)\n\";\n"));
    (void)Run(tree.Write("src/escape.c", "int \x1b[2K b;\n"));
    void* subject = lib.create(cfg.c_str());
    lib.setSrc(subject, (tree.Path("src/missing") + forged).c_str());
    lib.setOutputPath(subject, (tree.Path("none") + forged).c_str());
    lib.release(subject);

    const std::string log = Log();
    std::size_t lines = 0;
    // Visits the first character of each line, which must be the bracket of the header; a name
    // written raw would start a line with 2026. The walk relies on the log ending in a line feed.
    for (std::size_t at = 0; at < log.size(); at = log.find('\n', at) + 1) {
        ++lines;
        EXPECT_EQ(log[at], '[') << "a line without a header: " << log.substr(at, log.find('\n', at) - at);
    }
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    EXPECT_EQ(CountLines(log, "Preprocess file: " + tree.Path("src/a") + written + ".c."), 1) << log;
    EXPECT_EQ(CountLines(log, "filename: " + tree.Path("src/missing") + written + "\n"), 1) << log;
    EXPECT_EQ(CountLines(log, "outputPath: " + tree.Path("none") + written + "\n"), 1) << log;
    EXPECT_NE(log.find("invalid dchar '\\n' maximum"), std::string::npos) << log;
    EXPECT_NE(log.find("unrecognized preprocessor token \\x1b \n"), std::string::npos) << log;
    EXPECT_GE(lines, 7U);
}

TEST_F(CInterfaceTest, ResultThatCannotBeWrittenFailsTheRun)
{
    const std::string source = tree.Write("src/a.c", "int a;\n");
    void* subject = lib.create(cfg.c_str());
    lib.setSrc(subject, source.c_str());
    lib.setOutputPath(subject, out.c_str());
    lib.setOutputJsonFileName(subject, "missing/a.json");
    EXPECT_EQ(lib.process(subject), -1);
    EXPECT_TRUE(Logged("INFO", "Process", "Preprocess return value: 0."));
    EXPECT_TRUE(Logged("ERROR", "Process", "Finish return value: -1."));
    lib.release(subject);
    // The preprocessed file is complete.
    EXPECT_NE(ReadWholeFile(out + "/a.i").find("int a;"), std::string::npos);
}

TEST_F(CInterfaceTest, ASubjectRunsOnce)
{
    const std::string source = tree.Write("src/a.c", "int a;\n");
    void* subject = Subject(source);
    EXPECT_EQ(lib.process(subject), 0);
    // A second process on the same subject is refused, so another run needs a new one.
    EXPECT_EQ(lib.process(subject), -1);
    lib.release(subject);
}

TEST_F(CInterfaceTest, IncludeFoldersResolveAndDropTheMissing)
{
    tree.Write("inc1/one.h", "int one;\n");
    tree.Write("inc2/two.h", "int two;\n");
    const std::string source = tree.Write("src/a.c", "#include <one.h>\n#include <two.h>\n");
    void* subject = lib.create(cfg.c_str());
    const std::string inc1 = tree.Root() + "/src/../inc1";
    const std::string inc2 = tree.Path("inc2");
    // The missing folder and the null element are dropped, and the two real folders keep their
    // order. The count passed below covers all four elements.
    const char* folders[] = {"/no/such/folder", inc1.c_str(), nullptr, inc2.c_str()};
    lib.setProj(subject, folders, 4);
    const char* none[] = {nullptr};
    lib.setSys(subject, none, 0);  // the host compiler's folders still come
    lib.setSrc(subject, source.c_str());
    lib.setOutputPath(subject, out.c_str());
    ASSERT_EQ(lib.process(subject), 0);
    // The whole text is compared: paths resolved without the two dots, in the order of the
    // includes, each ended by a line feed.
    EXPECT_EQ(std::string(lib.getIncludes(subject)), tree.Path("inc1/one.h") + "\n" + tree.Path("inc2/two.h") + "\n");
    lib.release(subject);
}

TEST_F(CInterfaceTest, NamesThatAreNotUtf8DoNotStopTheResult)
{
    const std::string header = "h\xff.h";
    tree.Write("src/" + header, "#ifdef BAD_ARCH\n#endif\n");
    const std::string source = tree.Write("src/bad\xfe.c", "#include \"" + header + "\"\n");
    void* subject = Subject(source, {}, {"BAD_ARCH"});
    ASSERT_EQ(lib.process(subject), 0);
    lib.release(subject);
    const std::string text = ReadWholeFile(out + "/bad\xfe.json");
    // The parser throws on text that is not UTF-8, so getting past this line already shows that
    // the result was made valid.
    const auto json = nlohmann::json::parse(text);
    // ef bf bd is the UTF-8 form of U+FFFD, the replacement character, which stands in for the one
    // bad byte. The name of the output file above keeps its raw byte.
    EXPECT_EQ(json["includeFileList"][0], tree.Path("src/h\xEF\xBF\xBD.h"));
    EXPECT_EQ(json["blockListInFile"][0]["fileName"], tree.Path("src/h\xEF\xBF\xBD.h"));
}
