/*
 * Archive members 'lib(member)': the name forms, and the reader of "ar"
 * archives (the common layout: the magic "!<arch>\n", then per member a
 * 60-byte header with a 16-byte blank-padded name, a 12-byte decimal date
 * and a 10-byte decimal size, the data padded to an even length). Member
 * names are read as far as the fixed 16-byte field goes. A relative archive
 * name is taken against the given folder (the run's work folder).
 */
#ifndef RECIPE_LOOM_READ_ARCHIVE_H
#define RECIPE_LOOM_READ_ARCHIVE_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recipe_loom {

struct ArchiveName {
    std::string archive;
    std::vector<std::string> members;
};

struct ArchiveMember {
    std::string name;
    std::int64_t date = 0;
    std::int64_t size = 0;
};

// A word with a non-empty part before "(" and a non-empty part after it
// up to a closing ")" at its end.
bool is_archive_file(std::string_view name);

// 'lib(a.o b.o)' -> ("lib", {"a.o", "b.o"}).
ArchiveName parse_ar_name(std::string_view name);

// 'lib(a.o b.o) x' -> 'lib(a.o)', 'lib(b.o)', "x".
std::vector<std::string> parse_ar_rule(std::string_view text);

// The members of the archive, or none when it cannot be opened or is no
// archive. A malformed header ends the walk with the members read so far.
std::optional<std::vector<ArchiveMember>> read_archive_members(std::string_view folder, std::string_view archive);

// Wildcard members replaced by the archive's matching member names, in
// archive order; each result is 'archive(member)'.
std::vector<std::string> ar_glob(std::string_view folder, std::string_view name);

// The time of the first member's file part inside the archive: its date
// plus one second, in nanoseconds; none when it is absent.
std::optional<std::int64_t> get_ar_modify_time(std::string_view folder, std::string_view name);

}  // namespace recipe_loom

#endif
