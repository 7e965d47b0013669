/*
 * Where a literal's opening quote stands, taken while the quote is the
 * current byte: in a macro's expansion (a layer the expansion pushed in
 * front of the input), or else in the source (a file's line, or bytes of it
 * handed back to the input). A literal that an expansion leaves open ends
 * where that expansion ends, as gcc's lone-quote token ends with the
 * replacement that holds it, so that it never takes in the source after
 * it; only a quote of the source has gcc's warning when its line leaves it
 * open (a macro's quote had it where the macro was defined, the text of a
 * text handle where it was read).
 */
#ifndef DIVUVAZOV_LITERALORIGIN_H
#define DIVUVAZOV_LITERALORIGIN_H

#include "input/ScannerHandle.h"

namespace Divuvazov {

struct LiteralOrigin {
    bool inSource = true;
    const void* expansion = nullptr;  // the expansion's layer (file handles)

    static LiteralOrigin Of(const ScannerHandle& handle)
    {
        LiteralOrigin origin;
        if (handle.GetScannerHandleType() != SCANNER_FILE_HANDLE) {
            origin.inSource = false;  // a text: its source was warned of
        } else if (handle.IsExpanded()) {
            origin.inSource = false;
            origin.expansion = handle.ReadingLayerId();
        }
        return origin;
    }

    // The reading has left the expansion that opened the literal.
    bool TextEnded(const ScannerHandle& handle) const
    {
        return expansion != nullptr && handle.ReadingLayerId() != expansion;
    }
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_LITERALORIGIN_H */
