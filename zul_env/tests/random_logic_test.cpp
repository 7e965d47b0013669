/*
 * The random record: recording and replaying values by section, the file
 * layout, the loader's bounds on damaged files, the atomic write with its
 * mode, and that drawn bytes never reach the log.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/zul_diag.h"
#include "config/zul_config.h"
#include "process/zul_reset.h"
#include "random/zul_random.h"

namespace {

// Filled by capture and shared by the whole test program, so a test that reads it has to clear it
// first.
std::vector<std::string> g_lines;
void capture(int, const char* text) { g_lines.emplace_back(text); }

// Copies the value in the byte order of the machine, so the expected bytes match only counts and
// lengths stored in that same order.
std::vector<uint8_t> u32(uint32_t v)
{
    std::vector<uint8_t> b(4);
    memcpy(b.data(), &v, 4);
    return b;
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// A file that can't be opened gives an empty vector, the same result as an empty file.
std::vector<uint8_t> read_all(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return bytes;
    }
    // The int keeps EOF apart from a data byte of 0xFF, which a char could confuse with it.
    for (int c; (c = fgetc(f)) != EOF;) {
        bytes.push_back(static_cast<uint8_t>(c));
    }
    fclose(f);
    return bytes;
}

class ZulRandomRecord : public ::testing::Test {
protected:
    // The reset comes first, so each test starts with a new random configuration on top of a
    // cleared state.
    void SetUp() override
    {
        zul_reset_state();
        g_random_conf = zul_new_random_conf();
        // mkdtemp writes the final name into its argument, which is why this is a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/zul_rec.XXXXXX";
        dir_ = mkdtemp(pattern);
    }
    void TearDown() override
    {
        zul_reset_state();
        std::string cmd = "rm -rf '" + dir_ + "'";
        (void)system(cmd.c_str());
    }

    /* Replays one value of the section into a buffer preset to fill. */
    template <class T>
    T replay(int section, T fill)
    {
        // The preset shows whether a replay took place: a caller that gets fill back knows that no
        // recorded bytes were delivered.
        T value = fill;
        zul_random_record_repaly(&value, sizeof value, section);
        return value;
    }

    std::string dir_;
};

TEST_F(ZulRandomRecord, RecordsBySectionInTheFileLayout)
{
    int r1 = 0x11111111;
    long r2 = 0x2222222222222222L;
    uint8_t dev[3] = {7, 8, 9};
    // No mode is set here, so the configuration made in SetUp records these values as it stands.
    zul_random_record_repaly(&r1, sizeof r1, ZUL_SECTION_RAND);
    zul_random_record_repaly(&r2, sizeof r2, ZUL_SECTION_RANDOM);
    zul_random_record_repaly(dev, sizeof dev, ZUL_SECTION_DEV_URANDOM);
    zul_random_record_repaly(dev, 0, ZUL_SECTION_DEV_URANDOM);  // nothing delivered: not kept

    const std::string file = dir_ + "/rec_probe";
    ASSERT_TRUE(zul_write_random_file(g_random_conf, file.c_str()));
    std::vector<uint8_t> r1b(4), r2b(8);
    memcpy(r1b.data(), &r1, 4);
    memcpy(r2b.data(), &r2, 8);
    // Five sections follow one another, each a count and then, for each block, its length and
    // bytes. Rand takes 4 + 4 + 4 = 12 bytes, random 4 + 4 + 8 = 16, the two unused sections only
    // their zero counts, and urandom 4 + 4 + 3 = 11, which makes 47 in all.
    EXPECT_EQ(read_all(file), cat({u32(1), u32(4), r1b, u32(1), u32(8), r2b, u32(0), u32(0), u32(1), u32(3),
                                   {7, 8, 9}}));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ZulRandomRecord, ReplaysInOrderAndSkipsMismatchedLengths)
{
    const std::vector<uint8_t> file = cat({u32(2), u32(4), {1, 0, 0, 0}, u32(4), {2, 0, 0, 0},  // rand
                                           u32(1), u32(4), {9, 9, 9, 9},                        // random: wrong size
                                           u32(1), u32(2), {0xAB, 0xCD},                        // getrandom
                                           u32(0), u32(0)});
    load_random_conf(g_random_conf, file.data(), file.size());
    g_random_conf->mode = ZUL_RANDOM_REPLAY;
    EXPECT_EQ(replay<int>(ZUL_SECTION_RAND, -1), 1);
    EXPECT_EQ(replay<int>(ZUL_SECTION_RAND, -1), 2);
    // Running out of blocks leaves the caller's value alone; the section does not start again at
    // 1.
    EXPECT_EQ(replay<int>(ZUL_SECTION_RAND, -1), -1);  // past the last block
    // A block of another length leaves the real value, and the cursor moves on.
    EXPECT_EQ(replay<long>(ZUL_SECTION_RANDOM, 5L), 5L);
    EXPECT_EQ(replay<long>(ZUL_SECTION_RANDOM, 6L), 6L);
    uint8_t two[2] = {0, 0};
    zul_random_record_repaly(two, 2, ZUL_SECTION_GETRANDOM);
    EXPECT_EQ(two[0], 0xAB);
    EXPECT_EQ(two[1], 0xCD);
}

// One damaged file with the number of blocks that may survive in each section. The counts are
// indexed without a check, so a case needs kZulRandomSections of them.
struct DamagedCase {
    const char* title;
    std::vector<uint8_t> file;
    std::vector<uint32_t> counts;
};

// GoogleTest finds this by argument lookup and prints the title instead of a dump of the bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.title; }

class ZulRandomDamaged : public ZulRandomRecord, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(ZulRandomDamaged, LoaderStaysInsideTheFile)
{
    const DamagedCase& c = GetParam();
    load_random_conf(g_random_conf, c.file.data(), c.file.size());
    for (int i = 0; i < kZulRandomSections; ++i) {
        EXPECT_EQ(g_random_conf->sections[i].count, c.counts[i]) << "section " << i + 1;
    }
}

// The expected counts are blocks really kept, not the counts the file claims. HugeCount announces
// 0xFFFFFFFF blocks, but the file ends after one block of 1 byte, so 1 remains. LengthBeyondTheEnd
// keeps the 4-byte block of section 1 and drops the block of section 2, which claims 1000 bytes
// with 2 left.
const DamagedCase kDamaged[] = {
    {"Empty", {}, {0, 0, 0, 0, 0}},
    {"LengthBeyondTheEnd", cat({u32(1), u32(4), {1, 0, 0, 0}, u32(1), u32(1000), {1, 2}}), {1, 0, 0, 0, 0}},
    {"HugeCount", cat({u32(0xFFFFFFFF), u32(1), {5}}), {1, 0, 0, 0, 0}},
    {"HugeLength", cat({u32(1), u32(0xFFFFFFFF), {1, 2, 3}}), {0, 0, 0, 0, 0}},
    // A length of 0 ends its section; the next section is read from there.
    {"ZeroLength", cat({u32(2), u32(0), u32(1), u32(1), {4}, u32(0), u32(0), u32(0)}), {0, 1, 0, 0, 0}},
    {"TruncatedCount", {1, 0}, {0, 0, 0, 0, 0}},
};

// The titles become parts of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, ZulRandomDamaged, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(ZulRandomRecord, FileLiesInTheResolvedFolderOrBesideAnotherName)
{
    const std::string real_dir = dir_ + "/real";
    const std::string link = dir_ + "/link";
    ASSERT_EQ(mkdir(real_dir.c_str(), 0700), 0);
    ASSERT_EQ(symlink(real_dir.c_str(), link.c_str()), 0);
    strcpy(g_zul_cfg->random_record_dir, link.c_str());
    strcpy(g_zul_cfg->prog[0].name, "gcc");
    g_zul_cfg->prog_known = 1;
    char name[4096];
    ASSERT_TRUE(zul_random_file_name(name, sizeof name, "test"));
    // The link has been resolved: the name starts with real_dir, and the program name is the file
    // inside it.
    EXPECT_EQ(std::string(name), real_dir + "/gcc");

    // A name that is no folder is the stem of the record beside it.
    const std::string stem = dir_ + "/stem";
    FILE* f = fopen(stem.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    strcpy(g_zul_cfg->random_record_dir, stem.c_str());
    ASSERT_TRUE(zul_random_file_name(name, sizeof name, "test"));
    // A plain file can't hold the record, so the program name is joined to its path with an
    // underscore.
    EXPECT_EQ(std::string(name), stem + "_gcc");

    strcpy(g_zul_cfg->random_record_dir, (dir_ + "/missing").c_str());
    // A path that doesn't exist at all is refused, not used as a stem.
    EXPECT_FALSE(zul_random_file_name(name, sizeof name, "test"));
}

TEST_F(ZulRandomRecord, WriteReplacesALinkWithoutFollowingIt)
{
    const std::string victim = dir_ + "/victim";
    const std::string file = dir_ + "/rec_probe";
    FILE* f = fopen(victim.c_str(), "w");
    fputs("keep", f);
    fclose(f);
    // The record's own name is now a link to victim, so a plain open for writing would overwrite
    // victim.
    ASSERT_EQ(symlink(victim.c_str(), file.c_str()), 0);
    int v = 3;
    zul_random_record_repaly(&v, sizeof v, ZUL_SECTION_RAND);
    ASSERT_TRUE(zul_write_random_file(g_random_conf, file.c_str()));
    EXPECT_EQ(read_all(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    struct stat st;
    // lstat looks at the name itself; stat would follow a surviving link and report a regular
    // file.
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Nothing but the record is left in the folder.
    std::string cmd = "test $(ls -A '" + dir_ + "' | wc -l) -eq 2";
    // The two entries are victim and rec_probe. A temporary file left behind would make three, and
    // ls -A counts it even if its name starts with a dot.
    EXPECT_EQ(system(cmd.c_str()), 0);
}

TEST_F(ZulRandomRecord, LogShowsLengthsNeverBytes)
{
    g_zul_cfg->log_mode = ZUL_LOG_YES;
    zul_set_log_sink(capture);
    g_lines.clear();
    uint8_t secret[16];
    // A run of equal bytes would show up in a hex dump as a5a5 or A5A5, which the loop looks for
    // in both spellings.
    memset(secret, 0xA5, sizeof secret);
    zul_random_record_repaly(secret, sizeof secret, ZUL_SECTION_GETRANDOM);
    record_message("probe", sizeof secret);
    bool length_seen = false;
    for (const std::string& line : g_lines) {
        EXPECT_EQ(line.find("a5a5"), std::string::npos) << line;
        EXPECT_EQ(line.find("A5A5"), std::string::npos) << line;
        length_seen |= line.find("16 bytes") != std::string::npos;
    }
    // Without this check the test would also pass if nothing had been logged.
    EXPECT_TRUE(length_seen);
}

}  // namespace
