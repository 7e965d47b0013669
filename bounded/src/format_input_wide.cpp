/*
 * SecInputSW: the scan engine on 4-byte wide characters.
 */
#include "format_input.h"
#include "format_input_engine.h"

namespace bounded {

int SecInputSW(SecInputSource<wchar_t>& source, const wchar_t* format, va_list argList)
{
    SecInputEngine<wchar_t> engine(source, argList);
    return engine.Run(format);
}

}  // namespace bounded
