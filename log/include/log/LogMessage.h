/*
 * One log line in construction: created on the stack of LogOutput, it finds
 * the handler, lets it write the header, hands it out for the message text
 * and prints the line when it is destroyed.
 */
#ifndef LOG_LOGMESSAGE_H
#define LOG_LOGMESSAGE_H

#include <string>

#include "log/LogLevel.h"

class LogHandler;

class LogMessage {
public:
    explicit LogMessage(int id);
    ~LogMessage();
    LogMessage(const LogMessage&) = delete;
    LogMessage& operator=(const LogMessage&) = delete;

    LogHandler& PutLogInfo(Logging::LogLevel level, const std::string& file,
                           const std::string& function, long line);

private:
    Logging::LogLevel msgLevel = Logging::kLevelInfo;
    int handlerId;
    bool accepted = false;
};

#endif /* LOG_LOGMESSAGE_H */
