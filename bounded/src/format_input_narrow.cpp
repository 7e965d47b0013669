/*
 * SecInputS: the scan engine on narrow characters.
 */
#include "format_input.h"
#include "format_input_engine.h"

namespace bounded {

int SecInputS(SecInputSource<char>& source, const char* format, va_list argList)
{
    SecInputEngine<char> engine(source, argList);
    return engine.Run(format);
}

}  // namespace bounded
