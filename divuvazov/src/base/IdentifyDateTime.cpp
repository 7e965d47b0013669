#include "base/IdentifyDateTime.h"

#include <sys/stat.h>

#include <cstring>

namespace Divuvazov {

namespace {

// ctime_r's "Www Mmm dd hh:mm:ss yyyy" without its newline; empty when it
// cannot lay the moment out. Years of more than four digits make the text
// longer; the buffer has room for them.
std::string CtimeText(std::time_t moment)
{
    char text[64] = {};
    if (ctime_r(&moment, text) == nullptr) {
        return std::string();
    }
    const std::size_t length = std::strlen(text);
    if (length < 25 || text[length - 1] != '\n') {
        return std::string();
    }
    return std::string(text, length - 1);
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

const char* const NO_TIMESTAMP = "??? ??? ?? ??:??:?? ????";

}  // namespace

BuiltinDateTime FormatBuiltinDateTime(std::time_t now)
{
    const std::string text = CtimeText(now);
    if (text.empty()) {
        return {Quoted("??? ?? ????"), Quoted("??:??:??")};
    }
    // The month and day from position 4, the time from 11, the year from 20.
    BuiltinDateTime result;
    result.date = Quoted(text.substr(4, 6) + " " + text.substr(20));
    result.time = Quoted(text.substr(11, 8));
    return result;
}

std::string FormatBuiltinTimestamp(std::time_t modified)
{
    const std::string text = CtimeText(modified);
    return Quoted(text.empty() ? NO_TIMESTAMP : text);
}

std::string BuiltinTimestampOfFile(const std::string& path)
{
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0) {
        return Quoted(NO_TIMESTAMP);
    }
    return FormatBuiltinTimestamp(status.st_mtime);
}

}  // namespace Divuvazov
