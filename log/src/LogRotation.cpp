/*
 * Rotates a log file once it nears its size limit. DumpLogFile compares the size with the limit
 * and calls CompressData, which lists the existing backups, renames the log file to a free
 * time-stamped name, compresses it and then removes the oldest backup if the count is reached. The
 * names carry the order: sorting them as text puts the oldest first, which the removal depends on.
 * LogString runs this while it holds the log file's lock.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include "FileRename.h"
#include "LogClock.h"
#include "log/LogCfgInfo.h"
#include "log/LogOutput.h"

namespace {

constexpr std::uint64_t kSizeMargin = 100;
constexpr std::size_t kStampDigits = 14;
constexpr std::size_t kSuffixDigits = 6;
constexpr unsigned kSuffixMax = 999999;
const char* const kBackupExtension = ".bz2";

bool AllDigits(const std::string& text, std::size_t pos, std::size_t count)
{
    // Checked up front so that text[i] stays in range; a text that is too short is simply no
    // match.
    if (pos + count > text.size()) {
        return false;
    }
    for (std::size_t i = pos; i < pos + count; ++i) {
        // The cast is needed because isdigit is undefined for negative char values.
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
            return false;
        }
    }
    return true;
}

// Same-second rotations carry "_" and six digits after the time stamp: the
// first one has none, and "_" sorts after ".", so the names sort in time order.
std::string SuffixText(unsigned suffix)
{
    if (suffix == 0) {
        return std::string();
    }
    char text[16] = {0};
    std::snprintf(text, sizeof text, "_%06u", suffix);
    return std::string(text);
}

bool PathTaken(const std::string& path)
{
    // lstat does not follow links, so even a dangling link counts as a taken name.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// The first suffix after every backup of the same time stamp.
unsigned NextSuffix(const std::vector<std::string>& backups, const std::string& base)
{
    // Takes the highest suffix plus one and ignores gaps, to keep the names in time order: with
    // base.bz2 and base_000004.bz2 present, the result is 5.
    unsigned next = 0;
    for (const std::string& backup : backups) {
        if (backup.compare(0, base.size(), base) != 0) {
            continue;
        }
        const std::string rest = backup.substr(base.size());
        if (rest == kBackupExtension) {
            next = std::max(next, 1U);
        } else if (rest.size() > kSuffixDigits && rest[0] == '_' && AllDigits(rest, 1, kSuffixDigits)) {
            next = std::max(next, static_cast<unsigned>(std::stoul(rest.substr(1, kSuffixDigits))) + 1);
        }
    }
    return next;
}

}  // namespace

std::string LogOutput::GetCurTimeString()
{
    return Logging::LocalTimeText(Logging::TimeLayout::Stamp);
}

// With prefix "app.log" and extension ".bz2" it accepts "app.log.20240102030405.bz2" and
// "app.log.20240102030405_000001.bz2".
bool LogOutput::IsBackupName(const std::string& name, const std::string& prefix,
                             const std::string& extension)
{
    if (name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    std::size_t pos = prefix.size();
    if (pos >= name.size() || name[pos] != '.' || !AllDigits(name, pos + 1, kStampDigits)) {
        return false;
    }
    pos += 1 + kStampDigits;
    if (name.compare(pos, std::string::npos, extension) == 0) {
        return true;
    }
    // The length is compared first, so the later indexes stay inside name.
    return name.size() == pos + 1 + kSuffixDigits + extension.size() && name[pos] == '_' &&
           AllDigits(name, pos + 1, kSuffixDigits) &&
           name.compare(pos + 1 + kSuffixDigits, std::string::npos, extension) == 0;
}

void LogOutput::GetBzFileNames(const std::string& folder, const std::string& prefix,
                               const std::string& extension, std::vector<std::string>& names)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        // An unreadable folder leaves the list empty; CompressData then still rotates, relies on
        // PathTaken to avoid clashes, and removes nothing.
        LogSelf("GetBzFileNames: Open log dir failed! logDir: %s", folder.c_str());
        return;
    }
    while (const struct dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos || name == "." || name == "..") {
            continue;
        }
        if (name.compare(dot, std::string::npos, extension) != 0) {
            continue;
        }
        // Only this log file's own backups: nothing else that merely shares
        // its beginning ("app.log2...", copies made by hand).
        if (!IsBackupName(name, prefix, extension)) {
            continue;
        }
        names.push_back(LogCfgInfo::JoinPath(folder, name));
    }
    closedir(dir);
}

void LogOutput::DumpLogFile(const LogCfgInfo& cfg)
{
    struct stat st {};
    if (stat(cfg.GetJoinedFile().c_str(), &st) != 0) {
        LogSelf("DumpLogFile: stat file info failed! cfg: %s", cfg.GetJoinedFile().c_str());
        return;
    }
    DumpLogFile(cfg, static_cast<std::uint64_t>(st.st_size));
}

void LogOutput::DumpLogFile(const LogCfgInfo& cfg, std::uint64_t size)
{
    // With a limit of 1000, rotation starts at 900 bytes. Adding the margin to the size avoids a
    // below-zero result for limits under 100.
    if (size + kSizeMargin >= cfg.GetLogSize()) {
        (void)CompressData(cfg);
    }
}

int LogOutput::CompressData(const LogCfgInfo& cfg)
{
    std::vector<std::string> backups;
    GetBzFileNames(cfg.GetLogPath(), cfg.GetLogFile(), kBackupExtension, backups);
    // Oldest first. The list is taken before the rename, so it lacks the new backup: with three
    // backups and a limit of three, one is added and one removed.
    std::sort(backups.begin(), backups.end());

    // Move the log file to a name of its own: the time stamp, and a suffix
    // when this second already has a backup or a rotation in progress.
    const std::string& joinedFile = cfg.GetJoinedFile();
    const std::string base = joinedFile + "." + GetCurTimeString();
    std::string moved;
    for (unsigned suffix = NextSuffix(backups, base);; ++suffix) {
        moved = base + SuffixText(suffix);
        // The last suffix skips the look-up and leaves the verdict to the rename, so the loop is
        // bound to end.
        if (suffix < kSuffixMax && (PathTaken(moved) || PathTaken(moved + kBackupExtension))) {
            continue;
        }
        if (Logging::RenameNoReplace(joinedFile, moved) == 0) {
            break;
        }
        const int err = errno;
        // Another process may have taken the name between the look-up and the rename; then the
        // next suffix is tried.
        if (err == EEXIST && suffix < kSuffixMax) {
            continue;
        }
        LogSelf("CompressData: rename failed! fileName: %s, tmpFileName: %s, ret=%d, errno=%d",
                joinedFile.c_str(), moved.c_str(), -1, err);
        return -1;
    }

    if (CompressFile(moved) != 0) {
        LogSelf("CompressFile failed! tmpFileName: %s", moved.c_str());
        // Nothing is lost: the log file takes its name back.
        if (Logging::RenameNoReplace(moved, joinedFile) != 0) {
            LogSelf("CompressData: restore failed! tmpFileName: %s, fileName: %s, errno=%d",
                    moved.c_str(), joinedFile.c_str(), errno);
        }
        return -1;
    }

    // The new backup exists: only now may the oldest one go.
    if (!backups.empty() && backups.size() >= cfg.GetBackupCount() && FileExisted(backups.front())) {
        (void)unlink(backups.front().c_str());
    }
    return 0;
}
