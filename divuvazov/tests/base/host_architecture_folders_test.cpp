// The folders of the host's own architecture, told by the target names that
// the host compiler prints: a folder part equal to one of them makes one, a
// part that merely contains one, the file's own name, a line of the listing
// that is no name and an empty listing do not.
#include <gtest/gtest.h>

#include <string>

#include "base/HostArchitectureFolders.h"

namespace {

TEST(HostArchitectureFolders, AFolderNamedAsATargetOfTheHostIsOne)
{
    Divuvazov::HostArchitectureFolders folders;
    // gcc -dumpmachine, then gcc -print-multiarch, with blanks and a
    // message that names no target.
    folders.SetTargetNames("x86_64-linux-gnu\n  i386-linux-gnu \r\ngcc: error: unrecognized option\n\n");
    const struct {
        const char* path;
        bool holds;
    } cases[] = {
        {"/usr/include/x86_64-linux-gnu/bits/wordsize.h", true},
        {"/usr/lib/gcc/x86_64-linux-gnu/12/include/stddef.h", true},
        {"/usr/include/x86_64-linux-gnu/c++/12/bits/c++config.h", true},
        {"/usr/include/i386-linux-gnu/asm/types.h", true},
        {"x86_64-linux-gnu/sys/types.h", true},
        {"/usr/include/stdlib.h", false},
        {"/usr/include/boost/predef/architecture/x86/64.h", false},
        {"/usr/include/aarch64-linux-gnu/bits/wordsize.h", false},
        {"/opt/x86_64-linux-gnu-tools/include/a.h", false},
        {"/usr/include/x86_64-linux-gnu", false},
        {"x86_64-linux-gnu", false},
        {"/usr/include/gcc:/a.h", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(folders.Holds(c.path), c.holds) << c.path;
    }
}

TEST(HostArchitectureFolders, WithoutTargetNamesNoFolderIsOne)
{
    Divuvazov::HostArchitectureFolders folders;
    EXPECT_FALSE(folders.Holds("/usr/include/x86_64-linux-gnu/bits/wordsize.h"));
    folders.SetTargetNames("x86_64-linux-gnu\n");
    EXPECT_TRUE(folders.Holds("/usr/include/x86_64-linux-gnu/bits/wordsize.h"));
    // A new listing replaces the old one.
    folders.SetTargetNames("..\n.\n");
    EXPECT_FALSE(folders.Holds("/usr/include/x86_64-linux-gnu/bits/wordsize.h"));
    EXPECT_FALSE(folders.Holds("/usr/include/../bits/wordsize.h"));
}

}  // namespace
