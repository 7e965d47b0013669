/*
 * Files behind names: wildcards against the work folder, vpath and VPATH,
 * '-lNAME' libraries, archives made by the machine's "ar" (member lists,
 * member wildcards, member times) and modification times, with every
 * relative name taken against the work folder and never against the
 * process's current folder; a name holding a NUL byte names no file.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "Snippet.h"
#include "TestFolder.h"
#include "base/path_text.h"
#include "read/archive.h"
#include "read/glob.h"
#include "rules/file_search.h"
#include "rules/modify_time.h"

namespace recipe_loom::testing {
namespace {

// Takes its argument by value, so a result can be passed in directly. Used where the expected list
// should not depend on the order in which a folder lists its files.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// A new folder with a small source tree for each test, and a context whose work folder is that
// folder. The names include a hidden file and one with brackets, which the wildcard tests must
// leave out or match on purpose.
class Files : public ::testing::Test {
protected:
    Files()
    {
        auto context = std::make_unique<MakeContext>();
        // Set before the snippet takes the context over; after the move it is reached through
        // context().
        context->file_search_info.work_dir = work.path();
        snippet = std::make_unique<Snippet>(std::move(context));
        for (const char* name : {"a.c", "b.c", "c.h", ".hidden.c", "src/x.c", "src/y.c", "lib/z.c", "odd[1].c"}) {
            work.write(name, "int x;\n");
        }
    }

    MakeContext& context() { return snippet->context(); }

    // Declared before the snippet, so the folder is there when the context takes its path and is
    // destroyed after the snippet.
    TestFolder work;
    std::unique_ptr<Snippet> snippet;
};

TEST_F(Files, WildcardsMatchRelativeToTheWorkFolder)
{
    // "*" takes neither a name with a leading dot nor a name in a subfolder, so .hidden.c and
    // src/x.c are missing here.
    EXPECT_EQ(sorted(glob(work.path(), "*.c")), (std::vector<std::string>{"a.c", "b.c", "odd[1].c"}));
    EXPECT_EQ(sorted(glob(work.path(), ".*.c")), (std::vector<std::string>{".hidden.c"}));
    EXPECT_EQ(sorted(glob(work.path(), "*/*.c")), (std::vector<std::string>{"lib/z.c", "src/x.c", "src/y.c"}));
    // The leading "./" is dropped from the results.
    EXPECT_EQ(sorted(glob(work.path(), "./src/?.c")), (std::vector<std::string>{"src/x.c", "src/y.c"}));
    EXPECT_EQ(glob(work.path(), "c.h"), (std::vector<std::string>{"c.h"}));
    EXPECT_TRUE(glob(work.path(), "nothing*.c").empty());
    // A pattern without wildcards is checked against the disk as well: c.h exists and is returned,
    // missing.c is not.
    EXPECT_TRUE(glob(work.path(), "missing.c").empty());
    // An absolute pattern ignores the folder given first, and its results stay absolute.
    std::vector<std::string> absolute = glob("/elsewhere", work.file("src/x*.c"));
    EXPECT_EQ(absolute, (std::vector<std::string>{work.file("src/x.c")}));
}

TEST_F(Files, BracketsAreDroppedBeforeMatching)
{
    // "[" and "]" both present: every "[" goes, so the text is matched as written.
    EXPECT_TRUE(glob(work.path(), "[ab].c").empty());
    // Without its "[" the pattern is "ab].c". That is why a.c and b.c did not match above, and why
    // a file of exactly this name does.
    work.write("ab].c", "");
    EXPECT_EQ(glob(work.path(), "[ab].c"), (std::vector<std::string>{"ab].c"}));
}

TEST_F(Files, NamesWithoutMatchesStayAsWritten)
{
    std::vector<std::string> names = expand_glob_for_names(work.path(), {"src/*.c", "gen/*.c", "plain.o"});
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(sorted({names[0], names[1]}), (std::vector<std::string>{"src/x.c", "src/y.c"}));
    EXPECT_EQ(names[2], "gen/*.c");
    EXPECT_EQ(names[3], "plain.o");
}

TEST_F(Files, SearchTriesTheWorkFolderThenVpathThenVPATH)
{
    // The folders of a vpath entry are separated by a blank here, those of the general path below
    // by a colon.
    context().file_search_info.vpaths.emplace_back("%.h", "inc nowhere");
    context().file_search_info.general_vpath.emplace("%", "src:lib");
    work.write("inc/d.h", "");
    EXPECT_EQ(search_file(context(), "a.c"), "a.c");
    EXPECT_EQ(search_file(context(), "d.h"), "inc/d.h");
    // The general path is tried in its order: src has no z.c, so lib gives the result.
    EXPECT_EQ(search_file(context(), "z.c"), "lib/z.c");
    // With false as the last argument the search paths are not used, and z.c is not in the work
    // folder itself.
    EXPECT_EQ(search_file(context(), "z.c", false), std::nullopt);
    // An absolute name is not looked up by its last part, although lib/z.c would fit.
    EXPECT_EQ(search_file(context(), "/no/such/z.c"), std::nullopt);
    EXPECT_EQ(search_file(context(), "q.c"), std::nullopt);
}

// A name holding a NUL byte names no file: the part before the byte
// (here "a.c", or the work folder itself) must not be taken for it.
TEST_F(Files, ANameWithANulByteNamesNoFile)
{
    using namespace std::string_literals;
    // The "s" suffix keeps the byte and what follows it: "a.c\0x"s has five characters, while a
    // plain literal would end at the NUL. The messages print the size because the name itself
    // would be hard to read.
    for (const std::string& name : {"a.c\0x"s, "\0.c"s, "src/\0"s}) {
        EXPECT_EQ(search_file(context(), name), std::nullopt) << name.size();
        EXPECT_EQ(file_modify_time(work.path(), name, false), std::nullopt) << name.size();
        EXPECT_TRUE(glob(work.path(), name).empty()) << name.size();
    }
    EXPECT_TRUE(glob(work.path(), "*.c\0x"s).empty());
    // The same rule holds for the folder: the valid path before the NUL must not be used.
    EXPECT_TRUE(glob(work.path() + "\0"s, "a.c").empty());
}

TEST_F(Files, LibrariesByPattern)
{
    work.write("libfoo.so", "");
    work.write("vendor/libbar.a", "");
    context().file_search_info.vpaths.emplace_back("%.a", "vendor");
    EXPECT_EQ(search_file(context(), "-lfoo"), "libfoo.so");
    // A library name made from a pattern goes through vpath like other names, which is how the one
    // in vendor is found.
    EXPECT_EQ(search_file(context(), "-lbar"), "vendor/libbar.a");
    EXPECT_EQ(search_file(context(), "-lnosuchlibrary"), std::nullopt);
    snippet->read(".LIBPATTERNS =");
    // libfoo.so is still there, but with an empty .LIBPATTERNS there is no file name to try.
    EXPECT_EQ(search_file(context(), "-lfoo"), std::nullopt);
    snippet->read(".LIBPATTERNS = %.so.x lib%.a");
    // The name without "-l" replaces the percent in each pattern, in the order of the list.
    EXPECT_EQ(get_libpatterns(context(), "bar"), (std::vector<std::string>{"bar.so.x", "libbar.a"}));
    EXPECT_EQ(search_file(context(), "-lbar"), "vendor/libbar.a");
}

TEST_F(Files, SystemLibrariesResolveTheirLinks)
{
    snippet->read(".LIBPATTERNS = lib%.so.6");
    std::optional<std::string> libc = lib_link_search(context(), "c");
    // On a machine with neither file the test checks nothing, since the library may be elsewhere
    // or absent.
    if (std::filesystem::exists("/lib/libc.so.6") || std::filesystem::exists("/usr/lib/libc.so.6")) {
        ASSERT_TRUE(libc);
        // Taking the canonical path of the result must change nothing, so the links have already
        // been followed.
        EXPECT_EQ(*libc, std::filesystem::canonical(*libc).string());
    }
}

class Archives : public Files {
protected:
    Archives()
    {
        work.write("one.o", "1");      // odd size: padded
        work.write("two.o", "22");
        work.write("three.txt", "333");
        // "U" makes ar store the files' real times. Some builds of ar write the date 0 by default,
        // and then the test of the member time could not hold.
        CommandResult made = run_command({"ar", "rcU", "lib.a", "one.o", "two.o", "three.txt"}, work.path(), true);
        EXPECT_EQ(made.status, 0) << made.output;
    }
};

TEST_F(Archives, MembersAreReadFromTheMachinesAr)
{
    auto members = read_archive_members(work.path(), "lib.a");
    ASSERT_TRUE(members);
    std::vector<std::string> names;
    for (const ArchiveMember& member : *members) {
        names.push_back(member.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"one.o", "two.o", "three.txt"}));
    // The size leaves out the padding byte. The reader has to skip that byte all the same, or the
    // header of two.o would be read from the wrong place.
    EXPECT_EQ((*members)[0].size, 1);
    EXPECT_FALSE(read_archive_members(work.path(), "a.c"));       // no magic
    EXPECT_FALSE(read_archive_members(work.path(), "none.a"));    // missing
}

TEST_F(Archives, MemberWildcardsAndRuleForms)
{
    // keep.o has no wildcard, so it stays although the archive has no such member; "*.o" gives the
    // matching members in archive order.
    EXPECT_EQ(ar_glob(work.path(), "lib.a(*.o keep.o)"),
              (std::vector<std::string>{"lib.a(one.o)", "lib.a(two.o)", "lib.a(keep.o)"}));
    // In a member pattern brackets do form a character set, unlike in the file patterns above.
    EXPECT_EQ(ar_glob(work.path(), "lib.a(t[wh]*)"), (std::vector<std::string>{"lib.a(two.o)", "lib.a(three.txt)"}));
    EXPECT_TRUE(ar_glob(work.path(), "lib.a(*.x)").empty());
    // Both parts may hold wildcards: "l*.a" is matched against files first, then "*.txt" against
    // the members of lib.a.
    EXPECT_EQ(expand_glob_for_names(work.path(), {"l*.a(*.txt)"}), (std::vector<std::string>{"lib.a(three.txt)"}));
    // Works on the text alone, with one name for each member in the brackets; neither archive nor
    // members need to exist.
    EXPECT_EQ(parse_ar_rule("lib(a.o b.o) x"), (std::vector<std::string>{"lib(a.o)", "lib(b.o)", "x"}));
    EXPECT_TRUE(is_archive_file("lib.a(m.o)"));
    EXPECT_FALSE(is_archive_file("(m.o)"));
    EXPECT_FALSE(is_archive_file("lib.a()"));
}

TEST_F(Archives, MemberTimeIsItsDatePlusOneSecond)
{
    struct stat st;
    ASSERT_EQ(::stat(work.file("two.o").c_str(), &st), 0);
    // The member is looked up by its last path part, because the archive stores "two.o" without a
    // folder.
    std::optional<std::int64_t> time = get_ar_modify_time(work.path(), "lib.a(sub/two.o)");
    ASSERT_TRUE(time);
    // Archive dates are whole seconds and times here are nanoseconds: a file time of 1000.7 s is
    // stored as 1000 and read as 1001000000000. Without the added second the member would look
    // older than the file it was made from.
    EXPECT_EQ(*time, (static_cast<std::int64_t>(st.st_mtime) + 1) * 1000000000);
    EXPECT_FALSE(get_ar_modify_time(work.path(), "lib.a(absent.o)"));
    // Deterministic archives carry the date 0.
    run_command({"ar", "rcD", "det.a", "one.o"}, work.path());
    EXPECT_EQ(get_ar_modify_time(work.path(), "det.a(one.o)"), 1000000000);
}

TEST_F(Archives, RelativeNamesUseTheWorkFolderNotTheCurrentOne)
{
    // If both folders were the same, a lookup against the current folder would pass as well and
    // the test would prove nothing.
    ASSERT_NE(std::filesystem::current_path(), std::filesystem::path(work.path()));
    Target& member = snippet->target("lib.a(one.o)");
    member.archive_member = "one.o";
    EXPECT_TRUE(get_target_modify_time(context(), member, false));
    // The path recorded for a member is that of the archive file.
    EXPECT_EQ(member.target_context.vpath, "lib.a");
}

TEST_F(Files, ModificationTimes)
{
    // The first entry is the access time, the second the modification time, each in seconds and
    // nanoseconds; the expected value is 1000000000005.
    struct timespec times[2] = {{1000, 5}, {1000, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, work.file("a.c").c_str(), times, 0), 0);
    Target& a = snippet->target("a.c");
    EXPECT_EQ(get_target_modify_time(context(), a, false), 1000 * std::int64_t(1000000000) + 5);
    Target& phony = snippet->target("b.c");
    // b.c exists on disk, so the missing time below comes from the phony mark alone.
    phony.target_cfg.is_phony = true;
    EXPECT_EQ(get_target_modify_time(context(), phony, false), std::nullopt);
    Target& missing = snippet->target("gone.c");
    EXPECT_EQ(get_target_modify_time(context(), missing, false), std::nullopt);
    context().file_search_info.general_vpath.emplace("%", "src");
    Target& found = snippet->target("x.c");
    EXPECT_TRUE(get_target_modify_time(context(), found, false));
    // Asking for the time also records where the file was found, here through the general path.
    EXPECT_EQ(found.target_context.vpath, "src/x.c");
    // A makefile target is never searched beyond the work folder.
    Target& makefile = snippet->target("y.c");
    makefile.target_cfg.is_makefile = true;
    EXPECT_EQ(get_target_modify_time(context(), makefile, false), std::nullopt);
}

TEST_F(Files, LinkTimesCountWithCheckSymlink)
{
    struct timespec old_time[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, work.file("c.h").c_str(), old_time, 0), 0);
    ASSERT_EQ(::symlink("c.h", work.file("link.h").c_str()), 0);
    struct timespec new_time[2] = {{5000, 0}, {5000, 0}};
    // AT_SYMLINK_NOFOLLOW sets the time of the link itself; without it c.h would become 5000
    // seconds old-style time too, and the two checks below could not tell link and file apart.
    ASSERT_EQ(::utimensat(AT_FDCWD, work.file("link.h").c_str(), new_time, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(file_modify_time(work.path(), "link.h", false), 1000 * std::int64_t(1000000000));
    EXPECT_EQ(file_modify_time(work.path(), "link.h", true), 5000 * std::int64_t(1000000000));
}

// The textbook form: split at slashes, drop "." and empty parts, let ".."
// take the part before it away (at the root it stays there; a relative
// path keeps the ".." that nothing cancels).
std::string normalized_by_parts(std::string_view path)
{
    if (path.empty()) {
        return ".";
    }
    bool absolute = path[0] == '/';
    std::vector<std::string> parts;
    std::string part;
    // Runs one step past the last character, so the end of the text closes the last part just as a
    // slash does.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') {
            part += path[i];
            continue;
        }
        if (part == "..") {
            // Only a real name can be cancelled. For "../a/.." the parts grow to "..", "a", the
            // last ".." removes "a", and the first ".." remains.
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.push_back(part);
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        out += (k > 0 ? "/" : "") + parts[k];
    }
    // A relative path whose parts cancel out, such as "a/..", leaves nothing and means the current
    // folder.
    return out.empty() ? "." : out;
}

TEST(PathText, NormalizedPaths)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "."},           {".", "."},           {"/", "/"},           {"//", "/"},
        {"a/./b/", "a/b"},   {"a//b", "a/b"},      {"a/../b", "b"},      {"../a/..", ".."},
        {"../../a", "../../a"}, {"a/../..", ".."},  {"/..", "/"},         {"/a/../../b", "/b"},
        {"///a/b/..", "/a"}, {"a/b/../../..", ".."}, {"..a/b", "..a/b"}, {".../x/..", "..."},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(normalize_path(path), expected) << path;
    }
    // A relative name is put behind the folder and then normalized; an absolute one, as in the
    // next line, ignores the folder.
    EXPECT_EQ(absolute_path("/top/sub", "../lib/./x.c"), "/top/lib/x.c");
    EXPECT_EQ(absolute_path("/top", "/abs//y.c"), "/abs/y.c");
}

TEST(PathText, NormalizedPathsEqualThePartByPartForm)
{
    std::mt19937 random(20261217);
    // The slash stands in twice so that paths get more parts. Pieces that meet without a slash
    // join into names such as "a..", which must not be taken for "..".
    const char* pieces[] = {"/", "/", "a", "bc", ".", "..", "...", ".a"};
    for (int round = 0; round < 100000; ++round) {
        std::string path;
        int length = static_cast<int>(random() % 9);
        for (int k = 0; k < length; ++k) {
            path += pieces[random() % std::size(pieces)];
        }
        ASSERT_EQ(normalize_path(path), normalized_by_parts(path)) << path;
    }
}

}  // namespace
}  // namespace recipe_loom::testing
