/*
 * Exercises the way an include name becomes the bytes of one record. A search builds candidate
 * paths from the current folder and the folder list, takes each path's record from the table,
 * reads it, and hands back the first one that could be read, under its canonical path. The table
 * owns the records and outlives each search, so later lookups in a test meet the records and marks
 * left by earlier ones. Callers hold raw pointers into the table, which is why many checks compare
 * pointers and not just contents. Small files with distinct contents show which folder won.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <queue>
#include <string>
#include <vector>

#include "input/FileInputBuffer.h"
#include "input/FileInputBufferLocation.h"
#include "input/FileInputBufferLogger.h"
#include "TempTree.h"

namespace {
// GetOriginData appends, so a new vector yields exactly the record's bytes. Building the string
// from iterators keeps zero bytes inside the data.
std::string DataOf(const FileInputBuffer& b)
{
    std::vector<unsigned char> v;
    b.GetOriginData(v);
    return std::string(v.begin(), v.end());
}

FileInputBuffer Named(const std::string& path)
{
    FileInputBuffer b;
    b.SetFileName(path);
    return b;
}
}  // namespace

TEST(FileInputBuffer, ReadsRegularFilesOnlyAndRetriesFailures)
{
    TempTree t;
    // The explicit length 10 is needed: without it the string would end at the zero byte and hold
    // 8 bytes, losing that byte and the "z" after it.
    std::string bytes("a\r\nb\\\n\xFC\xFD\0z", 10);
    FileInputBuffer f = Named(t.Write("f.h", bytes));
    EXPECT_TRUE(f.ReadFileData());
    EXPECT_EQ(f.GetFileInputBufferStatus(), Divuvazov::FILE_READ);
    EXPECT_EQ(DataOf(f), bytes);  // nothing converted

    // Once read, the file on disk is not looked at again.
    t.Write("f.h", "changed");
    EXPECT_TRUE(f.ReadFileData());
    EXPECT_EQ(DataOf(f), bytes);

    // An empty file is a successful read with no bytes, so callers must tell failure by the return
    // value or the status, not by empty data.
    FileInputBuffer empty = Named(t.Write("empty.h", ""));
    EXPECT_TRUE(empty.ReadFileData());
    EXPECT_EQ(empty.GetFileInputBufferStatus(), Divuvazov::FILE_READ);
    EXPECT_EQ(DataOf(empty), "");

    // A plain blocking open for reading would wait forever on this pipe, since nothing writes to
    // it. The read has to refuse it without waiting.
    ASSERT_EQ(mkfifo(t.Path("fifo").c_str(), 0600), 0);
    struct Refused {
        std::string path;
    } refused[] = {{t.Path("missing.h")}, {t.MakeDir("memory")}, {"/dev/null"}, {t.Path("fifo")}, {""}};
    // A missing file, a folder, a device, a pipe and an empty name all end in the same status, so
    // the status does not tell which it was.
    for (const auto& r : refused) {
        FileInputBuffer b = Named(r.path);
        EXPECT_FALSE(b.ReadFileData()) << r.path;
        EXPECT_EQ(b.GetFileInputBufferStatus(), Divuvazov::FILE_OPEN_FAILED) << r.path;
        EXPECT_EQ(DataOf(b), "");
    }

    // A failed record is tried again at its next read.
    FileInputBuffer later = Named(t.Path("later.h"));
    EXPECT_FALSE(later.ReadFileData());
    t.Write("later.h", "x\n");
    EXPECT_TRUE(later.ReadFileData());
    EXPECT_EQ(DataOf(later), "x\n");
}

TEST(FileInputBuffer, OriginDataAppendsToEveryContainer)
{
    FileInputBuffer b;
    // Each container starts with one "a", so appending gives "axy" while replacing would give
    // "xy".
    b.SetOriginData({'x', 'y'});
    std::vector<unsigned char> v{'a'};
    std::deque<unsigned char> d{'a'};
    std::queue<unsigned char> q;
    q.push('a');
    b.GetOriginData(v);
    b.GetOriginData(d);
    b.GetOriginData(q);
    EXPECT_EQ(std::string(v.begin(), v.end()), "axy");
    EXPECT_EQ(std::string(d.begin(), d.end()), "axy");
    // A queue has no iterators, so its size is compared: one byte before plus two added makes 3.
    ASSERT_EQ(q.size(), 3u);
    b.ClearFileBuffer();
    EXPECT_EQ(DataOf(b), "");
}

TEST(FileInputBufferLocation, CountersAndReset)
{
    FileInputBufferLocation loc;
    FileInputBuffer f;
    loc.SetFileBuffer(&f);
    loc.SetOriFileName("a.c");
    loc.SetModifiedFileName("x.c");
    loc.SetBufferStatus(Divuvazov::FILE_BUFFER_SYSTEM);
    loc.SetModifiedLineNum(99);
    // Two steps take the record count from 0 to 2 and the modified number from 99 to 101. With a
    // slash count of 1, the original line number reads 1, one below the record count.
    loc.IncLineNum();
    loc.IncLineNum();
    loc.SetSlashLineNum(1);
    EXPECT_EQ(loc.GetOriRecordLineNum(), 2u);
    EXPECT_EQ(loc.GetOriLineNum(), 1u);
    EXPECT_EQ(loc.GetModifiedLineNum(), 101u);
    EXPECT_TRUE(loc.IsSysFile());
    loc.SetFirstPrint(true);
    FileInputBufferLocation copy = loc;
    EXPECT_EQ(copy.GetModifiedFileName(), "x.c");

    loc.ResetFileInputBufferLoc();
    EXPECT_EQ(loc.GetFileBuffer(), nullptr);
    EXPECT_EQ(loc.GetOriRecordLineNum() + loc.GetOriLineNum() + loc.GetModifiedLineNum(), 0u);
    EXPECT_FALSE(loc.IsSysFile());
    EXPECT_EQ(loc.GetOriFileName(), "");
    EXPECT_EQ(loc.GetModifiedFileName(), "");
    // The reset leaves this flag alone: it was set to true above and stays true while the names,
    // counters and file pointer are cleared.
    EXPECT_TRUE(loc.GetFirstPrint());
}

TEST(FileInputBufferLogger, TableKeepsFirstRecordAndStablePointers)
{
    FileInputBufferLogger table;
    FileInputBuffer* a = table.AcquireFileInputBuffer("/p/a.h");
    EXPECT_EQ(a->GetFileName(), "/p/a.h");
    EXPECT_EQ(a->GetFileInputBufferStatus(), Divuvazov::FILE_NOT_READ);
    // A hundred more entries make the table grow; a container that moved its elements would leave
    // the pointer in "a" dangling.
    for (int i = 0; i < 100; ++i) {
        table.CreateFileInputBuffer("/p/" + std::to_string(i));
    }
    EXPECT_EQ(table.AcquireFileInputBuffer("/p/a.h"), a);
    EXPECT_EQ(table.FindFileInputBuffer("/p/a.h"), a);
    EXPECT_EQ(table.FindFileInputBuffer("/p/none.h"), nullptr);

    FileInputBuffer other(Divuvazov::FILE_READ);
    // Adding under a known path changes nothing: the record keeps FILE_NOT_READ although "other"
    // has FILE_READ. Under a new path the given status is taken over.
    table.AddFileInputBuffer("/p/a.h", other);
    EXPECT_EQ(table.FindFileInputBuffer("/p/a.h")->GetFileInputBufferStatus(), Divuvazov::FILE_NOT_READ);
    table.AddFileInputBuffer("/p/new.h", other);
    EXPECT_EQ(table.FindFileInputBuffer("/p/new.h")->GetFileInputBufferStatus(), Divuvazov::FILE_READ);
    EXPECT_EQ(table.SearchSourceFile("/p/a.h"), a);
}

// "a.h" exists in f1, f2 and cur with different text, so the data read back names the folder that
// was used. Each test gets its own tree and table.
class IncludeSearch : public testing::Test {
protected:
    void SetUp() override
    {
        t.Write("f0/only0.h", "0\n");
        t.Write("f1/a.h", "a1\n");
        t.Write("f2/a.h", "a2\n");
        t.Write("f2/b.h", "b2\n");
        t.Write("cur/a.h", "cur\n");
        folders = {t.Path("f0"), t.Path("f1") + "/", t.Path("f2")};
    }
    TempTree t;
    std::vector<std::string> folders;
    FileInputBufferLogger table;
};

TEST_F(IncludeSearch, FoldersInOrderFromTheIndex)
{
    // The index goes in as the first folder to try and comes out as the folder of the hit: f0 has
    // no "a.h", f1 has, so 0 becomes 1.
    int index = 0;
    FileInputBuffer* a = table.SearchIncludeFile("a.h", index, folders, "");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(DataOf(*a), "a1\n");
    EXPECT_EQ(index, 1);
    // A folder with a trailing "/" gives no double slash.
    EXPECT_EQ(a->GetFileName(), t.Path("f1/a.h"));
    // The folder tried without success keeps a record with status 1.
    ASSERT_NE(table.FindFileInputBuffer(t.Path("f0/a.h")), nullptr);
    EXPECT_EQ(table.FindFileInputBuffer(t.Path("f0/a.h"))->GetFileInputBufferStatus(),
              Divuvazov::FILE_OPEN_FAILED);

    // From index 2 only the third folder is tried; the hit leaves index at 2.
    index = 2;
    a = table.SearchIncludeFile("a.h", index, folders, "");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(DataOf(*a), "a2\n");
    EXPECT_EQ(index, 2);

    // Nothing found: null, index untouched.
    index = 1;
    // The file does exist, but only in f0, which a search from index 1 no longer visits.
    EXPECT_EQ(table.SearchIncludeFile("only0.h", index, folders, ""), nullptr);
    EXPECT_EQ(index, 1);
    // With three folders, 3 is one past the last. It and the negative index below must give null
    // without touching the list.
    index = 3;
    EXPECT_EQ(table.SearchIncludeFile("a.h", index, folders, ""), nullptr);
    EXPECT_EQ(index, 3);
    index = -1;
    EXPECT_EQ(table.SearchIncludeFile("a.h", index, folders, ""), nullptr);
}

TEST_F(IncludeSearch, CurrentFolderFirstAndAbsoluteNamesAsTheyStand)
{
    int index = 2;
    FileInputBuffer* a = table.SearchIncludeFile("a.h", index, folders, t.Path("cur"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(DataOf(*a), "cur\n");
    // A hit in the current folder leaves the index at 2, so the index alone cannot tell it from a
    // hit in f2.
    EXPECT_EQ(index, 2);

    // Not in the current folder: the list is searched from the index.
    a = table.SearchIncludeFile("b.h", index, folders, t.Path("cur"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(DataOf(*a), "b2\n");

    // An absolute name is neither searched nor made canonical.
    t.Link(t.Path("f2"), "abslink");
    // The link leads to f2 and ".." from there to the tree's root, so the path opens f2/b.h
    // although its spelling is not canonical.
    std::string absolute = t.Path("abslink/../abslink/b.h");
    index = 0;
    FileInputBuffer* b = table.SearchIncludeFile(absolute, index, folders, t.Path("cur"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetFileName(), absolute);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(table.SearchIncludeFile(t.Path("none.h"), index, folders, ""), nullptr);
}

TEST_F(IncludeSearch, NonRegularFileCountsAsNotFound)
{
    // <memory> must not stop at a folder named "memory".
    t.MakeDir("f0/memory");
    t.Write("f2/memory", "m\n");
    int index = 0;
    // The folder "memory" is met twice, as f0 is both the current folder and the first in the
    // list; f1 has no such name, so the hit is at index 2.
    FileInputBuffer* m = table.SearchIncludeFile("memory", index, folders, t.Path("f0"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(DataOf(*m), "m\n");
    EXPECT_EQ(index, 2);

    index = 0;
    std::vector<std::string> dev = {"/dev"};
    EXPECT_EQ(table.SearchIncludeFile("null", index, dev, ""), nullptr);
    // Reading this device would never reach an end, so it must be refused before its data is read.
    EXPECT_EQ(table.SearchIncludeFile("/dev/zero", index, dev, ""), nullptr);
    // An empty folder names no place.
    std::vector<std::string> emptyFolder = {""};
    EXPECT_EQ(table.SearchIncludeFile("tmp", index, emptyFolder, ""), nullptr);
}

TEST_F(IncludeSearch, OneCanonicalRecordForEveryFormOfAPath)
{
    t.Link(t.Path("f2"), "linked");
    std::vector<std::string> viaLink = {t.Path("linked")};
    int index = 0;
    FileInputBuffer* viaLinkRecord = table.SearchIncludeFile("a.h", index, viaLink, "");
    ASSERT_NE(viaLinkRecord, nullptr);
    EXPECT_EQ(viaLinkRecord->GetFileName(), t.Path("f2/a.h"));
    // Keyed twice: under the built path and under the canonical one.
    ASSERT_NE(table.FindFileInputBuffer(t.Path("linked/a.h")), nullptr);
    EXPECT_EQ(table.FindFileInputBuffer(t.Path("f2/a.h")), viaLinkRecord);
    EXPECT_EQ(DataOf(*viaLinkRecord), "a2\n");

    // A mark set on the canonical record holds for another form of the path.
    viaLinkRecord->SetFileInputBufferStatus(Divuvazov::FILE_READ_ONCE);
    viaLinkRecord->SetIncludeSentry("A_H");
    std::vector<std::string> viaDots = {t.Path("f1/../f2")};
    index = 0;
    FileInputBuffer* viaDotsRecord = table.SearchIncludeFile("a.h", index, viaDots, "");
    // "f1/../f2/a.h" is a new key, but it resolves to f2/a.h, whose record is already in the
    // table. Returning that same pointer is what makes the read-once mark visible here.
    EXPECT_EQ(viaDotsRecord, viaLinkRecord);
    EXPECT_EQ(viaDotsRecord->GetFileInputBufferStatus(), Divuvazov::FILE_READ_ONCE);

    // The canonical record takes over sentry, data and status when it is new.
    FileInputBuffer* built = table.AcquireFileInputBuffer("/built/x.h");
    built->SetOriginData({'q'});
    built->SetIncludeSentry("X_H");
    built->SetFileInputBufferStatus(Divuvazov::FILE_READ);
    FileInputBuffer* actual = table.GetActualFile("/canon/x.h", "/built/x.h", built);
    EXPECT_NE(actual, built);
    EXPECT_EQ(DataOf(*actual), "q");
    EXPECT_EQ(actual->GetIncludeSentry(), "X_H");
    EXPECT_EQ(actual->GetFileInputBufferStatus(), Divuvazov::FILE_READ);
    // When the canonical and built paths are equal, the built record itself comes back and no copy
    // is made.
    EXPECT_EQ(table.GetActualFile("/built/x.h", "/built/x.h", built), built);
}
