/*
 * Formats ERROR lines and offers each text to a chain of listening notes before writing it to the
 * log. Notes link themselves in on construction and out on destruction, so they must end in
 * reverse order of creation.
 */
#include "DivuvazovLog.h"

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

int g_logId = -1;

namespace {
// The innermost note that listens; one run at a time per process.
Divuvazov::FirstErrorNote* g_innermostNote = nullptr;
// FirstErrorNote::PlaceNextError's place, until an ERROR line takes it.
std::string g_nextErrorPlace;
}  // namespace

namespace Divuvazov {

void LogError(const char* file, const char* function, long line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    // Measuring uses up its argument list, so it works on a copy and args stays fresh for the real
    // formatting.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::vector<char> text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size(), format, args);
    }
    va_end(args);
    FirstErrorNote::Heard(text.data());
    // Passing the text through "%s" keeps its percent signs from being read as a format again.
    LogOutput(g_logId, "ERROR", file, function, line, "%s", text.data());
}

FirstErrorNote::FirstErrorNote(std::function<std::string()> placeOf)
    : placeOf(std::move(placeOf)), outer(g_innermostNote)
{
    g_innermostNote = this;
}

FirstErrorNote::~FirstErrorNote()
{
    g_innermostNote = outer;
}

void FirstErrorNote::Heard(const std::string& line)
{
    // Taken and cleared even when every note is already filled, so the place cannot stick to a
    // later line.
    const std::string given = std::move(g_nextErrorPlace);
    g_nextErrorPlace.clear();
    for (FirstErrorNote* note = g_innermostNote; note != nullptr; note = note->outer) {
        if (note->text.empty()) {
            note->text = line;
            if (!given.empty()) {
                note->place = given;
            } else if (note->placeOf) {
                note->place = note->placeOf();
            }
        }
    }
}

void FirstErrorNote::PlaceNextError(std::string place)
{
    g_nextErrorPlace = std::move(place);
}

}  // namespace Divuvazov
