/*
 * Archive name forms and the "ar" reader.
 */
#include "read/archive.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/make_logger.h"
#include "base/path_text.h"
#include "base/text.h"
#include "read/words.h"

namespace recipe_loom {

namespace {

// Splits names of the form 'lib(member)' and reads the member headers of "ar" archives from a file
// descriptor. The name functions work on text alone, while read_archive_members walks the headers
// and seeks past the data. ar_glob and get_ar_modify_time join the two, to match members or to
// find a date. Nothing is kept between calls, so a later call that needs the contents opens and
// walks the archive again.
constexpr std::size_t kHeaderSize = 60;

std::optional<std::int64_t> decimal_field(std::string_view field)
{
    field = trim(field);
    if (field.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (char c : field) {
        // The bound is tested before the multiplication, so value * 10 + 9 still fits. A sign or
        // an inner blank rejects the whole field.
        if (c < '0' || c > '9' || value > (INT64_MAX - 9) / 10) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

bool read_exact(int fd, char* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // An end of file part way counts as failure, so a caller cannot tell a cut header from the
        // end of the archive.
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool is_member_wildcard(std::string_view member)
{
    if (member.find_first_of("?*") != std::string_view::npos) {
        return true;
    }
    std::size_t open = member.find('[');
    // A "[" counts only with a "]" behind it: "a[b.o" is a plain member name.
    return open != std::string_view::npos && member.find(']', open + 1) != std::string_view::npos;
}

}  // namespace

bool is_archive_file(std::string_view name)
{
    std::size_t open = name.find('(');
    // The shortest name accepted is like "a(b)", with open at 1 and size 4; "a()" has size 3 and
    // fails.
    return open != std::string_view::npos && open > 0 && name.size() >= open + 3 && name.back() == ')';
}

ArchiveName parse_ar_name(std::string_view name)
{
    ArchiveName out;
    std::size_t open = name.find('(');
    if (open == std::string_view::npos || name.size() < open + 2) {
        out.archive = std::string(name);
        return out;
    }
    out.archive = std::string(name.substr(0, open));
    // For 'lib(a.o b.o)' open is 3 and the size 12, so 7 characters remain: "a.o b.o". The last
    // character is cut without a look at it, so the caller must know that it is ")".
    for (std::string_view member : split_at_blanks(name.substr(open + 1, name.size() - open - 2))) {
        if (!member.empty()) {
            out.members.emplace_back(member);
        }
    }
    return out;
}

std::vector<std::string> parse_ar_rule(std::string_view text)
{
    std::vector<std::string> out;
    for (std::string& word : parse_all_words(text)) {
        // Words of any other form pass through unchanged and in their place.
        if (!is_archive_file(word)) {
            out.push_back(std::move(word));
            continue;
        }
        ArchiveName parsed = parse_ar_name(word);
        for (const std::string& member : parsed.members) {
            out.push_back(parsed.archive + "(" + member + ")");
        }
    }
    return out;
}

std::optional<std::vector<ArchiveMember>> read_archive_members(std::string_view folder, std::string_view archive)
{
    std::string path = join_path(folder, archive);
    int fd = open_path(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        MAKE_LOG_WARNING("File %s not found. Except:%s.", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    char magic[8];
    if (!read_exact(fd, magic, sizeof magic) || std::memcmp(magic, "!<arch>\n", 8) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<ArchiveMember> members;
    char header[kHeaderSize];
    // The normal way out is a failed read at the end of the file.
    while (read_exact(fd, header, kHeaderSize)) {
        std::string_view fields(header, kHeaderSize);
        // The size is needed to reach the next header, so the walk cannot go on without it. An
        // unreadable date merely becomes 0.
        std::optional<std::int64_t> size = decimal_field(fields.substr(48, 10));
        if (!size) {
            MAKE_LOG_WARNING("Except:%s.", "invalid member size in archive header");
            break;
        }
        if (fields.substr(58, 2) != "`\n") {
            break;
        }
        ArchiveMember member;
        std::string_view name = trim(fields.substr(0, 16));
        // The field "a.o/" with its padding gives "a.o": the trim takes the blanks, then the
        // closing slash is cut.
        member.name = std::string(name.empty() ? name : name.substr(0, name.size() - 1));
        member.date = decimal_field(fields.substr(16, 12)).value_or(0);
        member.size = *size;
        members.push_back(std::move(member));
        // Data of 7 bytes is followed by one padding byte, so the seek is 8. Without that byte
        // every later header would be read out of step.
        off_t skip = static_cast<off_t>(*size + (*size % 2));
        if (::lseek(fd, skip, SEEK_CUR) < 0) {
            break;
        }
    }
    ::close(fd);
    return members;
}

std::vector<std::string> ar_glob(std::string_view folder, std::string_view name)
{
    ArchiveName parsed = parse_ar_name(name);
    std::vector<std::string> out;
    std::optional<std::vector<ArchiveMember>> contents;
    // The flag is apart from the contents so that a failed read is remembered too, and the archive
    // is not opened again for the next wildcard.
    bool contents_read = false;
    for (const std::string& member : parsed.members) {
        if (!is_member_wildcard(member)) {
            // A plain member is passed on without a look into the archive, which need not exist
            // yet.
            out.push_back(parsed.archive + "(" + member + ")");
            continue;
        }
        if (!contents_read) {
            contents = read_archive_members(folder, parsed.archive);
            contents_read = true;
        }
        if (!contents) {
            continue;
        }
        for (const ArchiveMember& entry : *contents) {
            if (::fnmatch(member.c_str(), entry.name.c_str(), 0) == 0) {
                out.push_back(parsed.archive + "(" + entry.name + ")");
            }
        }
    }
    return out;
}

std::optional<std::int64_t> get_ar_modify_time(std::string_view folder, std::string_view name)
{
    ArchiveName parsed = parse_ar_name(name);
    if (parsed.members.empty()) {
        return std::nullopt;
    }
    // Headers hold bare file names, so 'lib(obj/a.o)' is looked up as "a.o".
    std::string_view wanted = file_part(parsed.members.front());
    std::optional<std::vector<ArchiveMember>> contents = read_archive_members(folder, parsed.archive);
    if (!contents) {
        return std::nullopt;
    }
    for (const ArchiveMember& entry : *contents) {
        if (entry.name == wanted) {
            // With several entries of one name the first decides. A date of 100 gives
            // 101000000000.
            return (entry.date + 1) * std::int64_t(1000000000);
        }
    }
    return std::nullopt;
}

}  // namespace recipe_loom
