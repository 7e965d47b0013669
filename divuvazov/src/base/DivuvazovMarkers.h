/*
 * Marker bytes of the working text: the bytes the preprocessor puts into the
 * text it moves between its layers (file lines, replacement lists, expansion
 * results, argument texts) to carry what plain source text cannot carry.
 *
 *   0xFB  the identifier right after it is never expanded
 *   0xFC  edge of an expanded text; the output writes one blank for a run of
 *         them only where two words or two operator characters would join
 *   0xFD  stands for trimmed white space or an empty expansion; never written
 *
 * In an encoded replacement list 0x00 n is parameter n (1-based), 0x00 0xFE n
 * stringizes parameter n and 0x00 0xFF pastes its neighbours.
 *
 * A source file's own 0xFB, 0xFC and 0xFD bytes are turned into the pairs
 * 0x1F '6', 0x1F '4' and 0x1F '5' when its lines are read, so they never act
 * as markers, and its own 0x1F bytes into 0x1F '3', so that every 0x1F of
 * the working text starts such a pair. Each pair is one character of its
 * own to the tokenizer, and the output writes the source's byte again.
 */
#ifndef DIVUVAZOV_DIVUVAZOVMARKERS_H
#define DIVUVAZOV_DIVUVAZOVMARKERS_H

namespace Divuvazov {

constexpr unsigned char NO_EXPAND_MARKER = 0xFB;
constexpr unsigned char EXPANSION_SEPARATOR = 0xFC;
constexpr unsigned char PLACEHOLDER = 0xFD;

constexpr unsigned char PARAMETER_ESCAPE = 0x00;
constexpr unsigned char STRINGIZE_MARK = 0xFE;
constexpr unsigned char PASTE_MARK = 0xFF;

// What a source byte 0xFC or 0xFD becomes when its line is read.
constexpr unsigned char SOURCE_MARKER_ESCAPE = 0x1F;
constexpr unsigned char SOURCE_SEPARATOR_SUFFIX = '4';
constexpr unsigned char SOURCE_PLACEHOLDER_SUFFIX = '5';
constexpr unsigned char SOURCE_NO_EXPAND_SUFFIX = '6';
constexpr unsigned char SOURCE_ESCAPE_SUFFIX = '3';

// The source byte that the pair 0x1F suffix stands for; 0 for a byte that
// is no suffix.
constexpr unsigned char SourceByteOfEscape(unsigned char suffix)
{
    switch (suffix) {
        case SOURCE_SEPARATOR_SUFFIX:
            return EXPANSION_SEPARATOR;
        case SOURCE_PLACEHOLDER_SUFFIX:
            return PLACEHOLDER;
        case SOURCE_NO_EXPAND_SUFFIX:
            return NO_EXPAND_MARKER;
        case SOURCE_ESCAPE_SUFFIX:
            return SOURCE_MARKER_ESCAPE;
        default:
            return 0;
    }
}

}  // namespace Divuvazov

#endif /* DIVUVAZOV_DIVUVAZOVMARKERS_H */
