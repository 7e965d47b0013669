/*
 * Constructs a use node from its identity and arguments; relations and results are added later.
 */
#include "record/MacroUsed.h"

MacroUsed::MacroUsed(const std::string& name, const std::string& fileName, std::uint32_t usedLineNum,
                     Divuvazov::MacroUse use, const std::list<std::string>& arguments)
    : name(name), fileName(fileName), arguments(arguments), usedLineNum(usedLineNum), use(use)
{
}
