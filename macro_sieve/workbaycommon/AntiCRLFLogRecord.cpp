/*
 * Builds the text a log record may show. The constructor stamps the record with time, process and
 * thread, and keeps message and arguments apart until getMessage is called. getMessage then
 * substitutes the arguments, tests the result for password names and escapes it last; it repeats
 * this on each call because nothing is cached.
 */
#include "AntiCRLFLogRecord.h"

#include "log/LogLineText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace workbaycommon {

namespace {

constexpr std::array<std::string_view, 3> password_name_tuple = {"password", "check_password", "sql_pwd"};

// Accepts just "%s" and "%%"; another conversion, a lone "%" at the end or a wrong number of
// arguments gives nullopt. For example "%s is 5%%" with {"load"} becomes "load is 5%".
std::optional<std::string> substitute(const std::string& msg, const std::vector<std::string>& args)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < msg.size(); ++i) {
        if (msg[i] != '%') {
            out += msg[i];
            continue;
        }
        if (i + 1 >= msg.size()) {
            return std::nullopt;
        }
        char conv = msg[++i];
        if (conv == '%') {
            out += '%';
        } else if (conv == 's' && next < args.size()) {
            out += args[next++];
        } else {
            return std::nullopt;
        }
    }
    if (next != args.size()) {
        return std::nullopt;
    }
    return out;
}

std::string lower(std::string_view text)
{
    std::string low(text);
    std::transform(low.begin(), low.end(), low.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return low;
}

}  // namespace

AntiCRLFLogRecord::AntiCRLFLogRecord(int level, std::string msg, std::vector<std::string> args, std::string file,
                                     std::string function, long line)
    : level_(level),
      msg_(std::move(msg)),
      args_(std::move(args)),
      file_(std::move(file)),
      function_(std::move(function)),
      line_(line),
      process_(::getpid()),
      thread_(::gettid())
{
    ::clock_gettime(CLOCK_REALTIME, &created_);
}

// Matches anywhere in the text and in either letter case, so "Old_PASSWORD=x" counts.
bool AntiCRLFLogRecord::names_password(const std::string& message)
{
    std::string low = lower(message);
    return std::any_of(password_name_tuple.begin(), password_name_tuple.end(),
                       [&low](std::string_view name) { return low.find(name) != std::string::npos; });
}

std::string AntiCRLFLogRecord::getMessage() const
{
    std::string message = msg_;
    // Without arguments the text is not scanned, so a "%" in it stays as written.
    if (!args_.empty()) {
        std::optional<std::string> filled = substitute(msg_, args_);
        if (!filled) {
            return "";
        }
        message = std::move(*filled);
    }
    // The test runs on the filled text, so that a name arriving through an argument is caught too.
    if (names_password(message)) {
        return "";
    }
    return Logging::EscapeLineText(message);
}

}  // namespace workbaycommon
