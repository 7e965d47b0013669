/*
 * Where a scanner handle's reading stands, for the messages of a run: the
 * file of its current file layer, by the name it was opened with, and the
 * line of that layer's location. Both are empty (0) when no file is read.
 * ScannerPlaceHold keeps a place in a slot while it lives (the directive
 * being handled; one met among a call's arguments or in skipped text nests
 * in the one around it). NameNextErrorAt hands a place to the next ERROR
 * line's note, for what a file's end leaves open.
 */
#ifndef DIVUVAZOV_SCANNERPLACE_H
#define DIVUVAZOV_SCANNERPLACE_H

#include <cstdint>
#include <string>
#include <utility>

#include "base/DivuvazovLog.h"
#include "input/ScannerHandle.h"

namespace Divuvazov {

struct ScannerPlace {
    std::string file;
    std::uint32_t line = 0;
};

inline ScannerPlace PlaceOf(const ScannerHandle& handle)
{
    ScannerPlace place;
    if (const ScannerHandle::BufferPtr& layer = handle.GetCurScannerFileInputBuffer()) {
        place.file = layer->GetFileInputBufferLoction().GetOriFileName();
        place.line = layer->GetFileInputBufferLoction().GetOriLineNum();
    }
    return place;
}

// "FILE:LINE"
inline std::string PlaceText(const ScannerPlace& place)
{
    return place.file + ":" + std::to_string(place.line);
}

// The next ERROR line names this place (none: where the reading stands).
inline void NameNextErrorAt(const ScannerPlace& place)
{
    if (!place.file.empty()) {
        FirstErrorNote::PlaceNextError(PlaceText(place));
    }
}

class ScannerPlaceHold {
public:
    ScannerPlaceHold(ScannerPlace& slot, ScannerPlace place) : slot(slot), outer(std::move(slot))
    {
        slot = std::move(place);
    }
    ~ScannerPlaceHold() { slot = std::move(outer); }
    ScannerPlaceHold(const ScannerPlaceHold&) = delete;
    ScannerPlaceHold& operator=(const ScannerPlaceHold&) = delete;

private:
    ScannerPlace& slot;
    ScannerPlace outer;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_SCANNERPLACE_H */
