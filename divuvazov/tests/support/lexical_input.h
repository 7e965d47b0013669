/*
 * Scanner handles over a given text for the lexical readers' tests: a text
 * handle (type 2) and a source-file handle (type 1) that reads the text as a
 * file (without an output buffer), with its first character current.
 */
#ifndef DIVUVAZOV_TESTS_LEXICAL_INPUT_H
#define DIVUVAZOV_TESTS_LEXICAL_INPUT_H

#include <string>
#include <vector>

#include "input/FileInputBuffer.h"
#include "input/ScannerHandle.h"

enum class InputKind { TEXT, FILE };

inline const char* InputKindName(InputKind kind)
{
    return kind == InputKind::TEXT ? "text" : "file";
}

class LexicalInput {
public:
    LexicalInput(InputKind kind, const std::string& text)
        : handle(kind == InputKind::TEXT ? Divuvazov::SCANNER_TEXT_HANDLE : Divuvazov::SCANNER_FILE_HANDLE)
    {
        std::vector<unsigned char> bytes(text.begin(), text.end());
        if (kind == InputKind::TEXT) {
            handle.TextBufferPushBack(bytes);
            return;
        }
        file.SetFileName("lexical.c");
        file.SetOriginData(bytes);
        file.SetFileInputBufferStatus(Divuvazov::FILE_READ);
        handle.Init();
        // Many inputs of one name in a row would look like a cyclic inclusion.
        ScannerHandle::ResetSpecialCyclicInclusionRecordForTest();
        handle.FileInputBufferPush(&file, Divuvazov::FILE_BUFFER_USER, 0, nullptr);
        handle.InputBufferQworkPopFront();
    }

    ScannerHandle* Handle() { return &handle; }

    // What the readers left in the input.
    std::string Rest()
    {
        std::string rest;
        while (!handle.InputBufferQworkEmpty()) {
            rest.push_back(static_cast<char>(handle.InputBufferQworkFront()));
            handle.InputBufferQworkPopFront();
        }
        return rest;
    }

private:
    FileInputBuffer file;
    ScannerHandle handle;
};

#endif
