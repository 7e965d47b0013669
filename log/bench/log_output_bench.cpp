// Lines per second through LogOutput, with one thread, four threads and four
// processes, against the bare system calls that one line costs in this
// design: open the log file, lock the configuration file, write, unlock,
// close. Prints both rates and their ratio (LogOutput time / bare time).
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "log/LogApi.h"

namespace {

// Lines per timed run. Runs with several workers split it, 50000 lines each, so Report can divide
// by the same total every time.
constexpr int kLines = 200000;
constexpr int kWorkers = 4;
// Takes a string and an int, in the order LogLines passes them. SampleLine repeats this text, so
// change both together.
const char* const kMessage = "processed include folder %s with %d macros";

// The log path has to match logPath and logFile in the written configuration, because the bare
// calls append to the same file as LogOutput.
struct Paths {
    std::string dir;
    std::string cfg;
    std::string log;
};

Paths MakeFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/swlog_bench_XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    Paths p{name.data(), std::string(name.data()) + "/cfg.json", std::string(name.data()) + "/app.log"};
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the handler is created from it. The size limit is far above what all runs write together.
    std::ofstream(p.cfg) << "{\"logPath\": \"" << p.dir << "\", \"logFile\": \"app.log\", \"logLevel\": \"INFO\", "
                         << "\"logSize\": 100000000000, \"backupCount\": 1, \"autoReload\": false, "
                         << "\"logHeaderFormat\": \"%time%level%pid%tid%file%function%line\"}";
    return p;
}

// Callback for nftw, which stops the walk at the first nonzero result, so one failed removal
// leaves the rest in place.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

// One line exactly as LogOutput would write it, for the bare calls.
std::string SampleLine()
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "[2025-01-01 00:00:00] [INFO] [ProcessID:%d] [ThreadID:140000000000000] "
                  "[ScanningScheduler:Process:120] processed include folder /usr/include with %d macros\n",
                  static_cast<int>(getpid()), 42);
    return text;
}

void LockWhole(int fd, short type)
{
    // Zero start and length cover the whole file however far it grows, and the F_OFD commands
    // require a zero l_pid.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    (void)fcntl(fd, type == F_UNLCK ? F_OFD_SETLK : F_OFD_SETLKW, &lock);
}

// The bare calls of one line; with `queries`, also the two cheap queries that
// a line costs here besides them: whether the configuration file was
// replaced under the lock (fstat), and the log's size for rotation (lseek).
void BareLines(const Paths& p, int count, std::mutex* handlerMutex, bool queries = false)
{
    // Built once before the loop, so that formatting is not counted in the cost of the bare calls.
    const std::string line = SampleLine();
    // Every call opens its own descriptor: these locks belong to the open file description, so
    // workers sharing one would not exclude each other.
    const int lockFd = open(p.cfg.c_str(), O_RDWR | O_CLOEXEC);
    for (int i = 0; i < count; ++i) {
        // Declared inside the loop, so the mutex is released only after the log file is closed,
        // and taken anew for the next line.
        std::unique_lock<std::mutex> guard;
        if (handlerMutex != nullptr) {
            guard = std::unique_lock<std::mutex>(*handlerMutex);
        }
        const int fd = open(p.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0660);
        LockWhole(lockFd, F_WRLCK);
        struct stat st {};
        if (queries) {
            (void)fstat(lockFd, &st);
        }
        (void)!write(fd, line.data(), line.size());
        if (queries) {
            (void)lseek(fd, 0, SEEK_CUR);
        }
        LockWhole(lockFd, F_UNLCK);
        close(fd);
    }
    close(lockFd);
}

void LogLines(int id, int count)
{
    for (int i = 0; i < count; ++i) {
        LogOutput(id, "INFO", "/src/divuvazov/src/ScanningScheduler.cpp", "Process", 120, kMessage,
                  "/usr/include", 42);
    }
}

// Wall time on a clock that is never set back; for the worker runs it includes starting the
// workers and waiting for them.
double Seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void InThreads(const std::function<void(int)>& body)
{
    std::vector<std::thread> threads;
    for (int w = 0; w < kWorkers; ++w) {
        threads.emplace_back(body, w);
    }
    for (auto& t : threads) {
        t.join();
    }
}

void InProcesses(const std::function<void()>& body)
{
    std::vector<pid_t> children;
    for (int w = 0; w < kWorkers; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            body();
            // Leaves without running static destructors or flushing stdio, so report text still
            // buffered from the parent is not printed a second time.
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

// A ratio above 1 means LogOutput took longer. With 2 s against 1 s bare, the rates are 100000 and
// 200000 lines/s and the ratio is 2.00.
void Report(const char* name, double logSeconds, double bareSeconds, double queriesSeconds)
{
    std::printf("%-12s LogOutput %8.0f lines/s | bare calls %8.0f lines/s, ratio %.2f"
                " | bare calls + queries %8.0f lines/s, ratio %.2f\n",
                name, kLines / logSeconds, kLines / bareSeconds, logSeconds / bareSeconds,
                kLines / queriesSeconds, logSeconds / queriesSeconds);
}

}  // namespace

int main()
{
    const Paths p = MakeFolder();
    const int id = LogCreateHandler(p.cfg.c_str());
    if (id < 1) {
        std::fprintf(stderr, "no handler for %s\n", p.cfg.c_str());
        return 1;
    }
    // Shared by the bare threads to match the mutex that threads on one handler contend for.
    std::mutex handlerMutex;
    LogLines(id, 1000);  // warm up
    const double log1 = Seconds([&] { LogLines(id, kLines); });
    const double bare1 = Seconds([&] { BareLines(p, kLines, nullptr); });
    const double query1 = Seconds([&] { BareLines(p, kLines, nullptr, true); });
    Report("1 thread", log1, bare1, query1);

    const double log4 = Seconds([&] { InThreads([&](int) { LogLines(id, kLines / kWorkers); }); });
    const double bare4 = Seconds([&] { InThreads([&](int) { BareLines(p, kLines / kWorkers, &handlerMutex); }); });
    const double query4 =
        Seconds([&] { InThreads([&](int) { BareLines(p, kLines / kWorkers, &handlerMutex, true); }); });
    Report("4 threads", log4, bare4, query4);

    // The children use the handler inherited through fork. A std::mutex does not reach across
    // processes, so the bare runs pass none and rely on the file lock alone.
    const double logP = Seconds([&] { InProcesses([&] { LogLines(id, kLines / kWorkers); }); });
    const double bareP = Seconds([&] { InProcesses([&] { BareLines(p, kLines / kWorkers, nullptr); }); });
    const double queryP = Seconds([&] { InProcesses([&] { BareLines(p, kLines / kWorkers, nullptr, true); }); });
    Report("4 processes", logP, bareP, queryP);

    // FTW_DEPTH visits the contents before the folder itself, which remove can delete only once it
    // is empty.
    nftw(p.dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    return 0;
}
