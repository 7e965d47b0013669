/*
 * The listed differences between divuvazov and gcc that the conformance
 * runner normalises or leaves out, read from one file.
 *
 * The file holds sections of "key = value" lines:
 *
 *   [name]
 *   kind = gcc-define | gcc-undef | engine-define | gcc-cxx-search |
 *          skip-text | skip-include | expect-failure | engine-null-directives |
 *          line-drift | unescape-question-marks
 *   lang = c | c++ | all            (default all)
 *   value = ...                     (the definition, name or path pattern)
 *   reason = ...                    (why the difference is kept; required)
 *   message = ...                   (expect-failure: text of the run's first ERROR line)
 *
 * gcc-define / gcc-undef add -D / -U to gcc's command; engine-define hands a
 * definition to the engine; gcc-cxx-search
 * puts gcc's C++-only include folders in front of its search list (-isystem);
 * skip-text leaves
 * out the text comparison of sources that are, or read, a file whose path
 * contains the value; expect-failure, matched in the same way, takes a failed
 * run (result -1) as the deliberate outcome;
 * skip-include leaves out included files whose path contains the value from
 * the include comparison. A value that starts with "*" matches the end of the
 * path instead.
 */
#ifndef DIVUVAZOV_CONFORMANCE_EXEMPTIONS_H
#define DIVUVAZOV_CONFORMANCE_EXEMPTIONS_H

#include <string>
#include <vector>

namespace Conformance {

struct Exemption {
    std::string name;
    std::string kind;
    std::string lang = "all";
    std::string value;
    std::string reason;
    std::string message; // expect-failure: a text that the run's first ERROR line must hold

    bool AppliesTo(const std::string& language) const { return lang == "all" || lang == language; }
};

class Exemptions {
public:
    // Reads the file; false with a message in error when it is malformed.
    bool Load(const std::string& path, std::string& error);

    std::vector<const Exemption*> OfKind(const std::string& kind, const std::string& language) const;
    // The first skip-text or skip-include exemption whose value the path contains, or null.
    const Exemption* Matching(const std::string& kind, const std::string& language, const std::string& path) const;

private:
    std::vector<Exemption> items;
};

} // namespace Conformance

#endif
