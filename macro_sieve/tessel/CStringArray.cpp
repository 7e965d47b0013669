/*
 * Borrows each text's c_str pointer and ends with a null that count() leaves out; the texts must
 * outlive it.
 */
#include "CStringArray.h"

namespace tessel {

CStringArray::CStringArray(const std::vector<std::string>& texts) : count_(static_cast<int>(texts.size()))
{
    pointers_.reserve(texts.size() + 1);
    for (const std::string& text : texts) {
        pointers_.push_back(text.c_str());
    }
    pointers_.push_back(nullptr);
}

}  // namespace tessel
