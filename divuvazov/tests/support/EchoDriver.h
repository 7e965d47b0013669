/*
 * A stand-in for the scheduler in tests of the input layers and the output
 * buffer: it reads a source file through a file handle character by
 * character (so every byte is echoed) and handles a few directives the way
 * the real handlers drive the handle and the output:
 *   #include "x" / <x>   pushes the file like the include handler
 *   #if 0 ... #endif     hides the lines between (output off)
 *   #line N "name"       renumbers like the line directive
 *   #sentry NAME         records NAME as the file's include guard
 *   #tokens              marks the file as having unguarded text
 * and blanks every other directive line.
 */
#ifndef DIVUVAZOV_TESTS_ECHODRIVER_H
#define DIVUVAZOV_TESTS_ECHODRIVER_H

#include <string>
#include <vector>

#include "input/FileInputBufferLogger.h"
#include "input/ScannerHandle.h"
#include "input/ScannerOutputBuffer.h"

class EchoDriver {
public:
    explicit EchoDriver(bool gccFormat = false);

    // Preprocesses source into outPath; 0, or -1 when a push was refused.
    int Run(const std::string& source, const std::string& outPath);
    // Pushes source and makes its first character current (no reading).
    int Open(const std::string& source, const std::string& outPath);

    std::vector<std::string> folders;
    std::size_t sysPathStart = 0;

    FileInputBufferLogger files;
    ScannerOutputBuffer out;
    ScannerHandle handle;

private:
    int Directive();
    int Include(const std::string& rest);
    std::string RestOfLine();
    void EndBlanking();
    bool gcc;
};

#endif
