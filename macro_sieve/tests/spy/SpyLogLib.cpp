// A stand-in for the log library's C interface. Calls are appended as lines
// to the file named by LIBLOG_SPY_LOG. LogSetCfgPath really sets "logPath" of
// an existing configuration when the folder exists; LogCreateHandler hands
// out ids from 1 for configurations that exist, -1 otherwise.
#include "log/LogApi.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

int g_next_id = 1;

void record(const std::string& line)
{
    const char* file = std::getenv("LIBLOG_SPY_LOG");
    if (file == nullptr) {
        return;
    }
    if (FILE* out = std::fopen(file, "a")) {
        std::fprintf(out, "%s\n", line.c_str());
        std::fclose(out);
    }
}

bool exists(const char* path)
{
    struct stat st {};
    return path != nullptr && ::stat(path, &st) == 0;
}

std::string text(const char* value)
{
    return value != nullptr ? value : "(null)";
}

}  // namespace

extern "C" {

int LogCreateHandler(const char* cfgPath)
{
    // The counter moves only for an existing configuration, so a failed call uses up no id:
    // success, failure, success gives 1, -1, 2.
    int id = exists(cfgPath) ? g_next_id++ : -1;
    record("LogCreateHandler " + text(cfgPath) + " -> " + std::to_string(id));
    return id;
}

void LogSetCfgPath(const char* cfgPath, const char* logPath)
{
    record("LogSetCfgPath " + text(cfgPath) + " " + text(logPath));
    // The call is already on record at this point, so a test sees it even when a missing file or
    // folder makes it do nothing.
    if (!exists(cfgPath) || !exists(logPath)) {
        return;
    }
    std::ifstream in(cfgPath);
    std::stringstream content;
    content << in.rdbuf();
    // The last argument turns exceptions off, so malformed text gives a discarded value and no
    // exception leaves the C interface.
    nlohmann::json cfg = nlohmann::json::parse(content.str(), nullptr, false);
    if (cfg.is_discarded()) {
        // Goes to standard output on purpose: the start-up test looks for this text on the
        // program's standard error and expects standard output to stay free of it.
        std::printf("SetCfgLogInfo: Json parse exception: spy\n");
        return;
    }
    cfg["logPath"] = logPath;
    // The whole document is written back, so the other keys keep their values, though the layout
    // becomes that of dump(4).
    std::ofstream(cfgPath, std::ios::trunc) << cfg.dump(4) << "\n";
}

// Only recorded; the level in the configuration file stays as it was.
void LogSetCfgLevel(const char* cfgPath, const char* level)
{
    record("LogSetCfgLevel " + text(cfgPath) + " " + text(level));
}

int LogReloadCfg(const char* cfgPath)
{
    record("LogReloadCfg " + text(cfgPath));
    return exists(cfgPath) ? 0 : -1;
}

void LogOutput(int handlerId, const char* level, const char* file, const char* function, long line, const char* format,
               ...)
{
    // Messages longer than 1023 characters are cut, as vsnprintf keeps the last byte for the
    // terminator.
    char message[1024] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // Both the raw format and the expanded message are logged, so a test can tell text passed as
    // an argument from text used as the format.
    record("LogOutput " + std::to_string(handlerId) + " " + text(level) + " " + text(function) + " " +
           std::to_string(line) + " format=" + text(format) + " message=" + message);
    (void)file;
}

}  // extern "C"
