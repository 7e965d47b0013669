/*
 * The text goes in as an argument, never as the format, so a % in it is harmless.
 */
#include "log/LogApi.h"

void Report(const char* text)
{
    LogOutput(1, "ERROR", __FILE__, __func__, __LINE__, "%s", text);
}
