#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "LogClock.h"
#include "log/LogHandler.h"
#include "log/LogOutput.h"

namespace {

// The part of a source file text after its last "/" and before the last "."
// of that part.
std::string FileStem(const std::string& file)
{
    std::string name = file;
    std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

}  // namespace

std::string LogHandler::GetTimeString(bool compact)
{
    return Logging::LocalTimeText(compact ? Logging::TimeLayout::Stamp : Logging::TimeLayout::Header);
}

void LogHandler::SetLogFmt(const unsigned char& bit, const int& level, const std::string& file,
                           const std::string& function, long line)
{
    if (logBuf == nullptr) {
        LogOutput::LogSelf("SetLogFmt: Log buffer is NULL.");
        return;
    }
    std::ostringstream& out = *logBuf;
    switch (bit) {
        case kFmtTime:
            out << '[' << GetTimeString(false) << "] ";
            break;
        case kFmtLevel: {
            auto row = LogOutput::logRank.find(level);
            out << '[' << (row != LogOutput::logRank.end() ? row->second : std::string("INFO")) << "] ";
            break;
        }
        case kFmtPid:
            out << "[ProcessID:" << getpid() << "] ";
            break;
        case kFmtTid: {
            const pthread_t self = pthread_self();
            out << "[ThreadID:";
            if (self == 0) {
                out << "thread::id of a non-executing thread";
            } else {
                out << static_cast<unsigned long>(self);
            }
            out << "] ";
            break;
        }
        case kFmtTname: {
            char name[17] = {0};
            (void)prctl(PR_GET_NAME, name, 0, 0, 0);
            out << '[' << name << "] ";
            break;
        }
        case kFmtFile:
            out << '[' << FileStem(file) << ':';
            break;
        case kFmtFunction:
            out << function << ':';
            break;
        case kFmtLine:
            out << line << "] ";
            break;
        default:
            break;
    }
}
