/*
 * Speed of the bounded scans against the C library:
 *   sscanf_s vs sscanf on the six-field "%ld,%ld,%ld,%ld,%ld,%ld" setting;
 *   fscanf_s vs fscanf reading a 10 MB file (generated here) field by field.
 * Prints the time per call of each and the ratio bounded / C library.
 */
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bounded/bounded.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times the bounded scans against the C library's. The string test keeps the best of three rounds
// of a million calls for each function; the file test writes one temporary file, reads it to the
// end once with each function through ReadAll and then deletes it. Both tests also compare field
// counts and end the process on a mismatch, so a printed time belongs to scans that assigned the
// expected number of fields.
double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Volatile, so the store after each scan has to be carried out and the result counts as used.
volatile long g_sink;

void BenchSixLongs()
{
    const char* input = "1702300000,123456,-42,987654321,0,77";
    constexpr int kCalls = 1000000;
    long v[6];
    // Start values in seconds, far above a real round, so that the first round replaces them.
    double best[2] = {1e9, 1e9};
    for (int round = 0; round < 3; ++round) {
        Clock::time_point t = Clock::now();
        for (int i = 0; i < kCalls; ++i) {
            if (sscanf_s(input, "%ld,%ld,%ld,%ld,%ld,%ld", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) {
                std::abort();
            }
            g_sink = v[5];
        }
        best[0] = std::min(best[0], Seconds(t));
        t = Clock::now();
        for (int i = 0; i < kCalls; ++i) {
            if (sscanf(input, "%ld,%ld,%ld,%ld,%ld,%ld", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) {
                std::abort();
            }
            g_sink = v[5];
        }
        best[1] = std::min(best[1], Seconds(t));
    }
    // The ratio is one of times: below 1 means sscanf_s is faster. A best round of 0.05 s over
    // 1000000 calls prints as 50.0 ns.
    std::printf("sscanf_s vs sscanf, \"%%ld,%%ld,%%ld,%%ld,%%ld,%%ld\": %.1f ns vs %.1f ns per call, ratio %.2f\n",
                best[0] * 1e9 / kCalls, best[1] * 1e9 / kCalls, best[0] / best[1]);
}

/* Lines of "<number> <word> <number>.<digits>" up to 10 MB. */
std::string MakeFile()
{
    // Must be a writable array, because mkstemp replaces the XXXXXX in place.
    char path[] = "/tmp/fscanf_s_benchXXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) {
        std::perror("mkstemp");
        std::exit(1);
    }
    FILE* out = fdopen(fd, "w");
    // A fixed seed gives the same file content on each run, so runs can be compared.
    unsigned long seed = 12345;
    long written = 0;
    while (written < 10L * 1024 * 1024) {
        seed = seed * 6364136223846793005UL + 1442695040888963407UL;
        int n = std::fprintf(out, "%lu w%lx %lu.%02lu\n", (seed >> 20) % 10000000, (seed >> 8) & 0xFFFFF,
                             (seed >> 40) % 1000, (seed >> 3) % 100);
        written += n;
    }
    std::fclose(out);
    return path;
}

template <typename Scan>
double ReadAll(const std::string& path, Scan scan, long& fields)
{
    FILE* in = std::fopen(path.c_str(), "r");
    if (in == nullptr) {
        std::perror("fopen");
        std::exit(1);
    }
    Clock::time_point t = Clock::now();
    fields = 0;
    int r;
    while ((r = scan(in)) > 0) {
        fields += r;
    }
    double s = Seconds(t);
    std::fclose(in);
    return s;
}

void BenchFile()
{
    std::string path = MakeFile();
    long number = 0;
    char word[16];
    double value = 0;
    long fieldsMine = 0;
    long fieldsTheirs = 0;
    // The bounded scan takes the capacity behind the pointer: 15 characters plus the terminator
    // make 16. It is read back as an unsigned int, hence 16U.
    double mine = ReadAll(path, [&](FILE* f) { return fscanf_s(f, "%ld %15s %lf", &number, word, 16U, &value); }, fieldsMine);
    double theirs = ReadAll(path, [&](FILE* f) { return std::fscanf(f, "%ld %15s %lf", &number, word, &value); }, fieldsTheirs);
    unlink(path.c_str());
    if (fieldsMine != fieldsTheirs) {
        std::printf("fscanf_s read %ld fields, fscanf %ld\n", fieldsMine, fieldsTheirs);
        std::exit(1);
    }
    // A call reads one line of three fields, so 300 fields mean 100 calls.
    long calls = fieldsMine / 3;
    std::printf("fscanf_s vs fscanf, 10 MB file, \"%%ld %%15s %%lf\" (%ld calls): %.3f s vs %.3f s, %.0f ns vs "
                "%.0f ns per call, ratio %.2f\n",
                calls, mine, theirs, mine * 1e9 / calls, theirs * 1e9 / calls, mine / theirs);
}

}  // namespace

int main()
{
    BenchSixLongs();
    BenchFile();
    return 0;
}
