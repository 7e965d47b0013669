// CommonUtil: the host's system name and release, read from the release files
// under /etc (HostFiles) and from "lsb_release", and the commands a system
// needs.
#include "CommonUtil.h"

#include "HostFiles.h"
#include "tessel/kit_config/ToolConfigs.h"
#include "tessel/ToolLog.h"
#include "workbaycommon/ChildProcess.h"
#include "workbaycommon/FileOps.h"
#include "workbaycommon/TextSplit.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tessel {

using workbaycommon::RuntimeLogConfig;

namespace {

std::string lower(std::string text)
{
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values, which bytes above 127 can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string unquoted(std::string value)
{
    // Trailing white space goes first, since a carriage return or blank after the closing quote
    // would hide it from the test below. One matching pair is then removed, and the size test
    // keeps a lone quote from counting as both ends.
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) {
        value.pop_back();
    }
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// The value of KEY=VALUE in a file of such lines, quotes stripped; throws
// when the file cannot be read.
std::string key_value(const std::string& file, const std::string& key)
{
    for (const std::string& line : workbaycommon::split_text(workbaycommon::read_text_file(file), '\n')) {
        size_t start = line.find_first_not_of(" \t");
        // The "=" is part of the comparison, and it starts at the first non-blank character, so
        // "ID" matches neither "ID_LIKE=" nor "VERSION_ID=". The first matching line wins; a
        // missing key gives "".
        if (start != std::string::npos && line.compare(start, key.size() + 1, key + "=") == 0) {
            return unquoted(line.substr(start + key.size() + 1));
        }
    }
    return "";
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

bool CommonUtil::check_required_cmd(const std::string& command)
{
    return !workbaycommon::find_on_path(command, HostFiles::search_path()).empty();
}

std::vector<std::string> CommonUtil::check_required_cmd_list(const std::vector<std::string>& commands,
                                                             const std::string& system)
{
    std::vector<std::string> missing;
    // The commands matter only on the named system. On another host the list is empty, just as
    // when nothing is missing.
    if (!check_os(system)) {
        return missing;
    }
    for (const std::string& command : commands) {
        if (!check_required_cmd(command)) {
            missing.push_back(command);
        }
    }
    return missing;
}

std::string CommonUtil::get_os_system_info()
{
    try {
        // The lower-cased ID comes without a version, unlike the name get_os_name builds.
        return lower(key_value(HostFiles::etc_file("os-release"), "ID"));
    } catch (const std::exception& error) {
        tool_log(RuntimeLogConfig::WARNING, "Except:%s.", {error.what()});
        return "";
    }
}

std::string CommonUtil::get_uos_minor_version()
{
    std::string minor;
    try {
        minor = key_value(HostFiles::etc_file("os-version"), "MinorVersion");
    } catch (const std::exception&) {
        minor.clear();
    }
    // Any value but "1050" counts as 1020, including a missing key or an unreadable file.
    return std::string("UnionTech OS Server 20-") + (minor == "1050" ? "1050" : "1020");
}

std::string CommonUtil::get_os_name()
{
    // These release files are checked before os-release, because that branch returns as soon as
    // the file can be read and would hide them.
    if (workbaycommon::path_exists(HostFiles::etc_file("kestrel-release"))) {
        return std::string(OsConfig::KESTREL_OS_NAME);
    }
    if (workbaycommon::path_exists(HostFiles::etc_file("UnionTech-release"))) {
        // Minor version 1050 gives "uos20-1050e"; otherwise the name is "uos20-1020e".
        return std::string("uos") + (contains(get_uos_minor_version(), "1050") ? "20-1050" : "20-1020") + "e";
    }
    const std::string os_release = HostFiles::etc_file("os-release");
    if (workbaycommon::is_regular_file(os_release)) {
        try {
            // ID "centos" with VERSION_ID "7" gives "centos7". A read failure goes on to
            // check_os_sub, but a readable file lacking both keys returns "" at once.
            return lower(key_value(os_release, "ID") + key_value(os_release, "VERSION_ID"));
        } catch (const std::exception& error) {
            tool_log(RuntimeLogConfig::WARNING, "Except:%s.", {error.what()});
        }
    }
    return check_os_sub();
}

std::string CommonUtil::check_os_sub()
{
    // The list order decides when several files exist: a host with both redhat-release and
    // centos-release is reported as "redhat". The comparison with file names is case-sensitive,
    // hence "SuSE".
    for (const char* name : {"SuSE", "debian", "redhat", "centos"}) {
        for (const char* separator : {"-", "_"}) {
            for (const char* kind : {"release", "version"}) {
                if (workbaycommon::path_exists(HostFiles::etc_file(std::string(name) + separator + kind))) {
                    return name;
                }
            }
        }
    }
    return "";
}

std::string CommonUtil::check_osname()
{
    workbaycommon::ChildResult run =
        workbaycommon::run_child({"lsb_release", "-a"}, std::chrono::seconds(TIMEOUT), HostFiles::search_path());
    if (run.started && !run.timed_out && run.status == 0 && !run.out.empty()) {
        // Tabs become blanks so that a caller can search the output for text with plain spaces.
        std::replace(run.out.begin(), run.out.end(), '\t', ' ');
        return run.out;
    }
    std::string issue;
    try {
        issue = workbaycommon::read_text_file(HostFiles::etc_file("issue"));
    } catch (const std::exception& error) {
        tool_log(RuntimeLogConfig::WARNING, "Except:%s.", {error.what()});
    }
    // Without usable lsb_release output the two parts are joined with no separator, and either may
    // be empty; callers search this text and should not split it.
    return check_os_sub() + issue;
}

bool CommonUtil::check_os(const std::string& name)
{
    const std::string system = get_os_name();
    // Names in this list must equal the detected name in full. They return here, so a mismatch
    // never reaches the looser text search at the end, which may start lsb_release.
    for (std::string_view exact : OsConfig::EXACT_OS_NAMES) {
        if (name == exact) {
            return system == name;
        }
    }
    if (name == "sles") {
        // SUSE Linux Enterprise Server: "sles<version>" from os-release, or
        // "susesles" where a release file names both.
        return system.rfind("sles", 0) == 0 || system == "susesles";
    }
    // An empty name is refused first, since it would be found in any text. Both sides are
    // lower-cased, so "CentOS" matches "centos" anywhere in the description.
    return !name.empty() && contains(lower(check_osname()), lower(name));
}

}  // namespace tessel
