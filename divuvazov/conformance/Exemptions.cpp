/*
 * Reads the exemptions file, made of [name] sections with key = value lines, and answers which
 * entries apply to a kind, a language and a path. Load checks a section once it is complete, and
 * the lookups build on those checks. OfKind and Matching return pointers into the stored list,
 * which hold only as long as the list is not changed.
 */
#include "Exemptions.h"

#include <fstream>
#include <set>

namespace Conformance {

namespace {

// The carriage return is trimmed too, so a file with Windows line ends reads the same.
std::string Trim(const std::string& text)
{
    std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return std::string();
    }
    std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

const std::set<std::string> KINDS = {"gcc-define", "gcc-undef", "engine-define",
                                     "skip-text", "skip-include", "gcc-cxx-search", "expect-failure",
                                     "engine-null-directives", "line-drift",
                                     "unescape-question-marks"};

} // namespace

bool Exemptions::Load(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::set<std::string> names;
    std::string line;
    int number = 0;
    auto check = [&](const Exemption& item) {
        if (KINDS.count(item.kind) == 0) {
            error = path + ": [" + item.name + "] has no known kind";
            return false;
        }
        if (item.reason.empty()) {
            error = path + ": [" + item.name + "] gives no reason";
            return false;
        }
        if (item.lang != "all" && item.lang != "c" && item.lang != "c++") {
            error = path + ": [" + item.name + "] has an unknown lang";
            return false;
        }
        // The three kinds named here are plain switches. The others need a value; an empty one
        // would be found in every path by Matching.
        if (item.value.empty() && item.kind != "gcc-cxx-search" &&
            item.kind != "engine-null-directives" && item.kind != "unescape-question-marks") {
            error = path + ": [" + item.name + "] has no value";
            return false;
        }
        return true;
    };
    while (std::getline(in, line)) {
        ++number;
        std::string text = Trim(line);
        if (text.empty() || text[0] == '#') {
            continue;
        }
        if (text.front() == '[' && text.back() == ']') {
            // A new header completes the section before it, which is checked now; the last section
            // has no follower and is checked at the end of Load.
            if (!items.empty() && !check(items.back())) {
                return false;
            }
            std::string name = text.substr(1, text.size() - 2);
            if (!names.insert(name).second) {
                error = path + ": [" + name + "] is listed twice";
                return false;
            }
            items.push_back(Exemption{});
            items.back().name = name;
            continue;
        }
        std::size_t equal = text.find('=');
        if (items.empty() || equal == std::string::npos) {
            error = path + ":" + std::to_string(number) + ": expected [name] or key = value";
            return false;
        }
        // The split is at the first "=", so "value = FOO=1" gives the key "value" and the value
        // "FOO=1".
        std::string key = Trim(text.substr(0, equal));
        std::string value = Trim(text.substr(equal + 1));
        Exemption& item = items.back();
        if (key == "kind") {
            item.kind = value;
        } else if (key == "lang") {
            item.lang = value;
        } else if (key == "value") {
            item.value = value;
        } else if (key == "message") {
            item.message = value;
        } else if (key == "reason") {
            // Repeated reason lines are joined with a blank, while a repeated line of another key
            // replaces the earlier value.
            item.reason = item.reason.empty() ? value : item.reason + " " + value;
        } else {
            error = path + ":" + std::to_string(number) + ": unknown key " + key;
            return false;
        }
    }
    return items.empty() || check(items.back());
}

std::vector<const Exemption*> Exemptions::OfKind(const std::string& kind, const std::string& language) const
{
    std::vector<const Exemption*> result;
    for (const Exemption& item : items) {
        if (item.kind == kind && item.AppliesTo(language)) {
            result.push_back(&item);
        }
    }
    return result;
}

// The first matching entry in file order wins.
const Exemption* Exemptions::Matching(const std::string& kind, const std::string& language,
                                      const std::string& path) const
{
    for (const Exemption* item : OfKind(kind, language)) {
        bool suffix = item->value[0] == '*';
        const std::string& value = item->value;
        // A leading "*" asks for the end of the path, otherwise the value may stand anywhere in
        // it. "*.inc" compares the last 4 characters, so "a/b.inc" matches from position 3. The
        // size test comes first because the subtraction would wrap around for a shorter path.
        if (suffix ? path.size() >= value.size() - 1 && path.compare(path.size() - (value.size() - 1), value.size() - 1,
                                                                     value, 1, std::string::npos) == 0
                   : path.find(value) != std::string::npos) {
            return item;
        }
    }
    return nullptr;
}

} // namespace Conformance
