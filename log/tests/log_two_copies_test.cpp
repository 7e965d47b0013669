// Two copies of liblog.so in one process keep their own registries, ids and
// files, and still keep each other's lines apart.
#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "LogTestSupport.h"

using namespace LogTest;

namespace {

// Entry points of one loaded copy of the library. Calls go through these pointers and not through
// linked symbols, so a test decides for each call which copy it reaches.
struct LogLibrary {
    void* handle = nullptr;
    int (*create)(const char*) = nullptr;
    int (*reload)(const char*) = nullptr;
    void (*setLevel)(const char*, const char*) = nullptr;
    void (*output)(int, const char*, const char*, const char*, long, const char*, ...) = nullptr;

    bool Load(const std::string& path, int mode)
    {
        // RTLD_NOW resolves all functions during loading, so a missing symbol fails here and not
        // in the middle of a test. The mode decides whether later libraries can see this copy's
        // symbols.
        handle = dlopen(path.c_str(), RTLD_NOW | mode);
        if (handle == nullptr) {
            ADD_FAILURE() << dlerror();
            return false;
        }
        create = reinterpret_cast<int (*)(const char*)>(dlsym(handle, "LogCreateHandler"));
        reload = reinterpret_cast<int (*)(const char*)>(dlsym(handle, "LogReloadCfg"));
        setLevel = reinterpret_cast<void (*)(const char*, const char*)>(dlsym(handle, "LogSetCfgLevel"));
        output = reinterpret_cast<void (*)(int, const char*, const char*, const char*, long, const char*, ...)>(
            dlsym(handle, "LogOutput"));
        return create != nullptr && reload != nullptr && setLevel != nullptr && output != nullptr &&
               dlsym(handle, "LogSetCfgPath") != nullptr;
    }
};

class LogTwoCopiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loading one file twice would only return the same handle again, so the library is
        // written to two separate files.
        const std::string bytes = ReadFile(LIBLOG_PATH);
        ASSERT_FALSE(bytes.empty());
        mkdir((dir / "one").c_str(), 0755);
        mkdir((dir / "two").c_str(), 0755);
        WriteFile(dir / "one/liblog.so", bytes);
        WriteFile(dir / "two/liblog.so", bytes);
        ASSERT_TRUE(first.Load(dir / "one/liblog.so", RTLD_GLOBAL));
        // The first copy is global and could satisfy symbol references of the second one. The
        // tests would notice that as shared ids.
        ASSERT_TRUE(second.Load(dir / "two/liblog.so", RTLD_LOCAL));
        ASSERT_NE(first.create, second.create);
    }
    std::string MakeCfg(const std::string& name, const std::string& logFile, std::uint64_t logSize = 1 << 20)
    {
        Cfg cfg;
        cfg.logPath = dir.Path();
        cfg.logFile = logFile;
        cfg.logSize = logSize;
        // High enough that no rotation deletes a backup whose lines are still to be counted.
        cfg.backupCount = 250;
        WriteCfg(dir / name, cfg);
        return dir / name;
    }

    TempDir dir;
    LogLibrary first;
    LogLibrary second;
};

TEST_F(LogTwoCopiesTest, EachCopyHasItsOwnIdsAndFiles)
{
    const std::string a = MakeCfg("a.json", "a.log");
    const std::string b = MakeCfg("b.json", "b.log");
    EXPECT_EQ(first.create(a.c_str()), 1);
    EXPECT_EQ(second.create(b.c_str()), 1);
    // a.json is id 1 in the first copy but id 2 in the second, because each counts for itself.
    // Both ids write to a.log.
    EXPECT_EQ(second.create(a.c_str()), 2);
    first.output(1, "INFO", "x.cpp", "f", 1, "%s", "first copy, id 1");
    second.output(1, "INFO", "x.cpp", "f", 1, "%s", "second copy, id 1");
    second.output(2, "INFO", "x.cpp", "f", 1, "%s", "second copy, id 2");
    // Only the second copy knows id 2, so this line must not appear in either file.
    first.output(2, "INFO", "x.cpp", "f", 1, "%s", "first copy has no id 2");
    EXPECT_EQ(ReadFile(dir / "a.log"), "[INFO] first copy, id 1\n[INFO] second copy, id 2\n");
    EXPECT_EQ(ReadFile(dir / "b.log"), "[INFO] second copy, id 1\n");
    EXPECT_EQ(first.reload(b.c_str()), -1);
    EXPECT_EQ(second.reload(b.c_str()), 0);
}

TEST_F(LogTwoCopiesTest, BothCopiesThroughOneConfigurationWriteEveryLineOnce)
{
    // The small size forces rotations while both copies write: 600 lines of about 45 bytes come to
    // roughly 27 KB.
    const std::string cfg = MakeCfg("c.json", "c.log", 2048);
    const int firstId = first.create(cfg.c_str());
    const int secondId = second.create(cfg.c_str());
    ASSERT_EQ(firstId, 1);
    ASSERT_EQ(secondId, 1);
    constexpr int kLines = 300;
    // The writer and line numbers make every line unique, so a count in the map shows exactly
    // whether it was lost or repeated.
    auto writer = [&](LogLibrary* lib, int id, int w) {
        for (int i = 0; i < kLines; ++i) {
            lib->output(id, "INFO", "x.cpp", "f", 1, "writer %d line %d %s", w, i, "xxxxxxxxxxxxxxxxxxxx");
        }
    };
    std::thread t0(writer, &first, firstId, 0);
    std::thread t1(writer, &second, secondId, 1);
    t0.join();
    t1.join();
    std::map<std::string, int> seen;
    for (const std::string& name : ListDir(dir.Path())) {
        // True only when the name starts with c.log, which leaves out c.json and the library
        // folders.
        if (name.rfind("c.log", 0) != 0) {
            continue;
        }
        // Reset for each file, because reading the plain c.log does not set a status.
        int status = 0;
        const std::string text = name == "c.log" ? ReadFile(dir / name) : Bunzip(dir / name, &status);
        EXPECT_EQ(status, 0);
        for (const std::string& line : SplitLines(text)) {
            ++seen[line];
        }
    }
    // Must come before the loop below, where seen[line] would insert missing lines. A torn line
    // would show up here as an extra key.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(2 * kLines));
    for (int w = 0; w < 2; ++w) {
        for (int i = 0; i < kLines; ++i) {
            const std::string line = "[INFO] writer " + std::to_string(w) + " line " + std::to_string(i) +
                                     " xxxxxxxxxxxxxxxxxxxx";
            EXPECT_EQ(seen[line], 1) << line;
        }
    }
}

}  // namespace
