// What the macros can be on each platform, as the directives change it: the
// blocks nested in skipped text, "#undef" there, and the definitions of a
// header that the host's include guard does not read again.
#include <set>
#include <string>
#include <vector>

#include "directives/ScanningScheduler.h"
#include "directives/ScanningSchedulerSkipText.h"
#include "lex/TokenScanner.h"

void ScanningScheduler::SkippedBlockOpen(bool never)
{
    // Its condition is not read: its groups can be taken wherever the
    // skipped group can, except that of "#if 0".
    macroPlatforms.OpenBlock();
    macroPlatforms.BeginGroup(never ? 0 : Divuvazov::PLATFORM_ALL);
    skippedElse.push_back(false);
}

void ScanningScheduler::SkippedBlockGroup(bool isElse)
{
    if (skippedElse.empty()) {
        return;
    }
    macroPlatforms.BeginGroup(Divuvazov::PLATFORM_ALL);
    skippedElse.back() = skippedElse.back() || isElse;
}

void ScanningScheduler::SkippedBlockClose()
{
    if (skippedElse.empty()) {
        return;
    }
    macroPlatforms.CloseBlock(skippedElse.back() ? 0 : Divuvazov::PLATFORM_ALL);
    skippedElse.pop_back();
}

void ScanningScheduler::SkippedUndef(TokenScanner* scanner)
{
    ScannerHandle& handle = *scanner->GetHandle();
    const std::string name = CondSkipText::ReadDirectiveName(handle);
    if (name.empty()) {
        return;
    }
    const ScannerHandle::BufferPtr layer = handle.GetCurScannerFileInputBuffer();
    const std::string file = layer != nullptr ? layer->GetFileInputBufferLoction().GetOriFileName() : "";
    if (layer != nullptr && DefinesForHostOnly(layer->GetFileInputBufferLoction())) {
        macroPlatforms.MakeNeutral(name, file);
        return;
    }
    macroPlatforms.Undefine(name, macroTable.PeekIdentify(name), file);
}

void ScanningScheduler::PlatformsFileEntered(const std::string& file, const std::string& includer)
{
    macroPlatforms.FileEntered(file, includer);
}

void ScanningScheduler::PlatformsFileSkipped(const std::string& file, const std::string& includer)
{
    if (macroPlatforms.FileSkipped(file, includer) == nullptr) {
        return;
    }
    std::set<std::string> done;
    ReplayFileDefinitions(file, done);
}

void ScanningScheduler::ReplayFileDefinitions(const std::string& file, std::set<std::string>& done)
{
    if (!done.insert(file).second) {
        return;
    }
    const std::vector<Divuvazov::MacroPlatforms::FileEvent>* events = macroPlatforms.FileSkipped(file, "");
    if (events == nullptr) {
        return;
    }
    // A copy: replaying may add to the store's lists.
    const std::vector<Divuvazov::MacroPlatforms::FileEvent> kept = *events;
    using Kind = Divuvazov::MacroPlatforms::FileEvent::Kind;
    for (const Divuvazov::MacroPlatforms::FileEvent& event : kept) {
        switch (event.kind) {
            case Kind::DEFINE:
                macroPlatforms.Define(event.name, macroTable.PeekIdentify(event.name), event.definition, "");
                break;
            case Kind::UNDEFINE:
                macroPlatforms.Undefine(event.name, macroTable.PeekIdentify(event.name), "");
                break;
            case Kind::NEUTRAL:
                macroPlatforms.MakeNeutral(event.name, "");
                break;
            case Kind::INCLUDE:
                ReplayFileDefinitions(event.name, done);
                break;
        }
    }
}
