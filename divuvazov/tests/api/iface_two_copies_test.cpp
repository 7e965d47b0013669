// Two copies of zadozadavaza.so loaded from two folders, and a copy of
// liblog.so beside them, in one process: each keeps its own log id,
// registry and results.
#include <gtest/gtest.h>

#include <string>

#include "IfaceLibrary.h"

namespace {

class TwoCopiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_LIBRARY();
        ASSERT_TRUE(first.Load(CopyLibrary(tree, "one/divuvazov/lib")));
        ASSERT_TRUE(second.Load(CopyLibrary(tree, "two/divuvazov/lib")));
        ASSERT_NE(reinterpret_cast<void*>(first.create), reinterpret_cast<void*>(second.create));
        cfgOne = WriteLogCfg(tree, "log1", "one.log");
        cfgTwo = WriteLogCfg(tree, "log2", "two.log");
    }
    std::string LogOne() const { return ReadWholeFile(tree.Path("log1/one.log")); }
    std::string LogTwo() const { return ReadWholeFile(tree.Path("log2/two.log")); }

    TempTree tree;
    DivuvazovLibrary first;
    DivuvazovLibrary second;
    std::string cfgOne;
    std::string cfgTwo;
};

}  // namespace

TEST_F(TwoCopiesTest, EachCopyLogsWithItsOwnHandler)
{
    void* one = first.create(cfgOne.c_str());
    void* two = second.create(cfgTwo.c_str());
    // With one shared log id the first copy's line would follow the last
    // subject created and land in two.log.
    first.setSrc(one, "/no/such/one.c");
    second.setSrc(two, "/no/such/two.c");
    EXPECT_EQ(CountLines(LogOne(), "/no/such/one.c"), 1);
    EXPECT_EQ(CountLines(LogOne(), "/no/such/two.c"), 0);
    EXPECT_EQ(CountLines(LogTwo(), "/no/such/two.c"), 1);
    EXPECT_EQ(CountLines(LogTwo(), "/no/such/one.c"), 0);
    first.release(one);
    second.release(two);
}

TEST_F(TwoCopiesTest, RunsInterleavedKeepTheirResults)
{
    const std::string out = tree.MakeDir("out");
    const std::string a = tree.Write("src/a.c", "#define ONLY_A 1\n#ifdef __x86_64__\nint a;\n#endif\n");
    const std::string b = tree.Write("src/b.c", "int b;\n");
    void* one = first.create(cfgOne.c_str());
    void* two = second.create(cfgTwo.c_str());
    const char* x86[] = {"__x86_64__"};
    first.setSrc(one, a.c_str());
    first.setOutputPath(one, out.c_str());
    first.setWhiteList(one, x86, 1, "X86");
    second.setSrc(two, b.c_str());
    second.setOutputPath(two, out.c_str());
    EXPECT_EQ(first.process(one), 0);
    EXPECT_EQ(second.process(two), 0);
    const std::string macrosTwo = std::string("\n") + second.getMacros(two);
    EXPECT_EQ(macrosTwo.find("\nONLY_A\n"), std::string::npos);
    EXPECT_NE((std::string("\n") + first.getMacros(one)).find("\nONLY_A\n"), std::string::npos);
    first.release(one);
    second.release(two);
    EXPECT_NE(ReadWholeFile(out + "/a.json").find("\"startLine\": 2"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(out + "/b.json").find("\"startLine\""), std::string::npos);
    EXPECT_EQ(CountLines(LogOne(), "Preprocess return value: 0."), 1);
    EXPECT_EQ(CountLines(LogTwo(), "Preprocess return value: 0."), 1);
}

#ifdef LIBLOG_PATH
TEST_F(TwoCopiesTest, TheLogLibraryInsideIsNotTheLoadedOne)
{
    // The driver loads liblog.so on its own and creates its handlers there;
    // divuvazov's copy of the log library has a registry of its own, so
    // both hand out id 1 for different files.
    const std::string liblog = tree.Write("tools/log/lib/liblog.so", ReadWholeFile(LIBLOG_PATH));
    void* handle = dlopen(liblog.c_str(), RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto create = reinterpret_cast<int (*)(const char*)>(dlsym(handle, "LogCreateHandler"));
    auto output = reinterpret_cast<void (*)(int, const char*, const char*, const char*, long, const char*, ...)>(
        dlsym(handle, "LogOutput"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(output, nullptr);
    const std::string cfgTool = WriteLogCfg(tree, "log3", "tool.log");
    const int toolId = create(cfgTool.c_str());
    EXPECT_EQ(toolId, 1);

    void* one = first.create(cfgOne.c_str());
    first.setSrc(one, "/no/such/one.c");
    output(toolId, "ERROR", "driver.py", "main", 1L, "%s", "from the driver");

    const std::string toolLog = ReadWholeFile(tree.Path("log3/tool.log"));
    EXPECT_EQ(CountLines(toolLog, "from the driver"), 1);
    EXPECT_EQ(CountLines(toolLog, "/no/such/one.c"), 0);
    EXPECT_EQ(CountLines(LogOne(), "/no/such/one.c"), 1);
    EXPECT_EQ(CountLines(LogOne(), "from the driver"), 0);
    first.release(one);
}
#endif
