// A borrowed array of C strings over a list of texts, as divuvazov's C
// interface takes it. The pointer is never null, even for an empty list.
#pragma once

#include <string>
#include <vector>

namespace tessel {

class CStringArray {
public:
    explicit CStringArray(const std::vector<std::string>& texts);

    const char** data() { return pointers_.data(); }
    int count() const { return count_; }

private:
    std::vector<const char*> pointers_;
    int count_;
};

}  // namespace tessel
