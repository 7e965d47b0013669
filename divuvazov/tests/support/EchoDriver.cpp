/*
 * Copies a source to an output file through the input buffers and the output buffer, handling a
 * few directives by hand instead of with a tokenizer. Open connects the two and makes the first
 * character current; Run then pops characters, and the output buffer attached to the input handle
 * receives what is read. At a '#' that starts a line, Directive switches the output off, consumes
 * the line and acts on it. Each path that resumes copying must switch the output on again and
 * write the character already read meanwhile.
 */
#include "EchoDriver.h"

#include <libgen.h>

#include <cstdlib>
#include <memory>

#include "base/ChTypeLogger.h"
#include "base/Divuvazov.h"
#include "input/FileInputBuffer.h"

EchoDriver::EchoDriver(bool gccFormat) : gcc(gccFormat) {}

// The output has to be started and attached before the source is pushed, since reading the first
// character already feeds it.
int EchoDriver::Open(const std::string& source, const std::string& outPath)
{
    ChTypeLogger::Init();
    out.Init(&handle, gcc);
    if (!out.Start(outPath)) {
        return -1;
    }
    handle.SetScannerOutputBuffer(&out);
    handle.Init();
    std::string absolute;
    Divuvazov::BuildAbsolutePath(absolute, source);
    FileInputBuffer* src = files.SearchSourceFile(absolute);
    if (!src->ReadFileData()) {
        return -1;
    }
    if (handle.FileInputBufferPush(src, Divuvazov::FILE_BUFFER_USER, 0, nullptr) != 0) {
        return -1;
    }
    // Makes the first character of the source current, which the loop in Run expects.
    handle.InputBufferQworkPopFront();
    return 0;
}

int EchoDriver::Run(const std::string& source, const std::string& outPath)
{
    if (Open(source, outPath) != 0) {
        return -1;
    }
    bool lineStart = true;
    while (!handle.InputBufferQworkEmpty()) {
        unsigned char c = handle.InputBufferQworkFront();
        if (lineStart && c == '#') {
            if (Directive() != 0) {
                return -1;
            }
            // The line start flag stays true, so a directive directly after another one is
            // recognised.
            continue;
        }
        lineStart = c == '\n';
        handle.InputBufferQworkPopFront();
    }
    out.Finish();
    return 0;
}

// Stops with the line feed still current, or at the end of the input; the caller decides when to
// consume it.
std::string EchoDriver::RestOfLine()
{
    std::string text;
    while (!handle.InputBufferQworkEmpty() && handle.InputBufferQworkFront() != '\n') {
        text += static_cast<char>(handle.InputBufferQworkFront());
        handle.InputBufferQworkPopFront();
    }
    return text;
}

// A single line feed stands for all that was blanked. The current character was read while the
// output was off, so it is put by hand or it would be lost.
void EchoDriver::EndBlanking()
{
    out.TurnOn();
    out.Put('\n');
    if (!handle.InputBufferQworkEmpty()) {
        out.Put(handle.InputBufferQworkFront());
    }
}

int EchoDriver::Directive()
{
    out.TurnOff();
    out.ClearCache();
    handle.InputBufferQworkPopFront();  // the '#'
    std::string line = RestOfLine();
    auto word = line.substr(0, line.find(' '));
    std::string rest = word.size() < line.size() ? line.substr(word.size() + 1) : "";

    if (word == "include") {
        return Include(rest);
    }
    auto layer = handle.GetCurScannerFileInputBuffer();
    if (word == "line" && layer != nullptr) {
        FileInputBufferLocation& loc = layer->GetFileInputBufferLoction();
        loc.SetModifiedLineNum(static_cast<std::uint32_t>(std::strtoul(rest.c_str(), nullptr, 10) - 1));
        auto q = rest.find('"');
        if (q != std::string::npos) {
            loc.SetModifiedFileName(rest.substr(q + 1, rest.rfind('"') - q - 1));
        }
    } else if (word == "sentry" && layer != nullptr) {
        layer->SetIncludeSentry(rest);
    } else if (word == "tokens" && layer != nullptr) {
        layer->SetBufferMask(Divuvazov::BUFFER_TOKENS_SCANNED);
    }
    handle.InputBufferQworkPopFront();  // the line feed
    // Hidden lines are read with the output off until one is exactly "#endif". Nested conditionals
    // are not counted, and input that ends first leaves the output off.
    if (word == "if" && rest == "0") {
        for (;;) {
            if (handle.InputBufferQworkEmpty()) {
                return 0;
            }
            std::string hidden = RestOfLine();
            handle.InputBufferQworkPopFront();
            if (hidden == "#endif") {
                break;
            }
        }
    }
    EndBlanking();
    return 0;
}

int EchoDriver::Include(const std::string& rest)
{
    auto includer = handle.GetCurScannerFileInputBuffer();
    if (includer == nullptr || rest.size() < 2) {
        return -1;
    }
    includer->SetBufferMask(Divuvazov::BUFFER_TOKENS_SCANNED);
    bool angle = rest[0] == '<';
    // Drops the first and last characters as delimiters, so nothing may follow the closing one.
    std::string name = rest.substr(1, rest.size() - 2);
    FileInputBufferLocation& includerLoc = includer->GetFileInputBufferLoction();
    // Built before the line feed is consumed, while the location still stands on the include line.
    auto node = std::make_shared<FileInputBufferSmartLocNode>(includerLoc, includer->GetIncludeTraceList());
    bool includerIsSystem = includerLoc.IsSysFile();

    handle.InputBufferQworkPopFront();  // the line feed; the next line's first byte is current
    // The first byte of the next line goes back and a line feed is laid before it, so the includer
    // resumes with that line feed once the header is used up.
    handle.UnGetUchar();
    handle.InputBufferPushText(static_cast<unsigned char>('\n'));

    std::string curDir;
    if (!angle) {
        // A copy, because dirname may change the string it is given.
        std::string copy = includerLoc.GetOriFileName();
        curDir = dirname(copy.data());
    }
    // A system header starts its search at the system folders and passes over the project ones.
    int index = includerIsSystem ? static_cast<int>(sysPathStart) : 0;
    FileInputBuffer* file = files.SearchIncludeFile(name, index, folders, curDir);
    if (file == nullptr) {
        return -1;
    }
    auto status = Divuvazov::FILE_BUFFER_USER;
    // What a system header includes is a system header as well, wherever it was found.
    if (includerIsSystem ||
        (static_cast<std::size_t>(index) >= sysPathStart && static_cast<std::size_t>(index) < folders.size() &&
         (curDir.empty() || file->GetFileName().find(curDir) == std::string::npos))) {
        status = Divuvazov::FILE_BUFFER_SYSTEM;
    }
    if (!file->GetIncludeSentry().empty()) {
        // Guarded and the guard is taken to be defined: skipped.
        handle.InputBufferQworkPopFront();
        out.TurnOn();
        return 0;
    }
    if (handle.FileInputBufferPush(file, status, index, node) != 0) {
        return -1;
    }
    // Makes the header's first character current while the output is still off, hence the Put
    // below. A '#' is left out there, since Run hands it to Directive.
    handle.InputBufferQworkPopFront();
    out.TurnOn();
    // The tokenizer writes the first character it reads itself.
    if (!handle.InputBufferQworkEmpty() && handle.InputBufferQworkFront() != '#') {
        out.Put(handle.InputBufferQworkFront());
    }
    return 0;
}
