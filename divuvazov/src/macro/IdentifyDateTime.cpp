#include "macro/IdentifyDateTime.h"

#include <cstring>

namespace Divuvazov {

BuiltinDateTime FormatBuiltinDateTime(std::time_t now)
{
    // ctime_r writes "Www Mmm dd hh:mm:ss yyyy\n": the month and day from
    // position 4, the time from 11, the year from 20 up to the newline.
    // Years of more than four digits make the text longer; the buffer has
    // room for them.
    char text[64] = {};
    if (ctime_r(&now, text) == nullptr) {
        return {"??? ?? ????", "??:??:??"};
    }
    const std::size_t length = std::strlen(text);
    if (length < 25 || text[length - 1] != '\n') {
        return {"??? ?? ????", "??:??:??"};
    }
    BuiltinDateTime result;
    result.date.assign(text + 4, 6);
    result.date.push_back(' ');
    result.date.append(text + 20, length - 1 - 20);
    result.time.assign(text + 11, 8);
    return result;
}

}  // namespace Divuvazov
