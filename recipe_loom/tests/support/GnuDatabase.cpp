/*
 * Reading the sections of "make -p".
 */
#include "GnuDatabase.h"

#include <sstream>

#include "MakefileRun.h"
#include "TestFolder.h"

namespace recipe_loom::testing {

namespace {

// "# makefile (from 'Makefile', line 3)" -> "makefile".
std::string origin_of(const std::string& comment)
{
    // Cuts the leading "# ", which the caller has checked; a shorter text would make substr throw.
    std::string text = comment.substr(2);
    std::size_t paren = text.find(" (");
    return paren == std::string::npos ? text : text.substr(0, paren);
}

// One entry: the header line, then the recipe lines without the comment
// lines between them.
struct Entry {
    std::string header;
    std::vector<std::string> recipe;
    std::string stem;
};

// Works in two passes: the first joins continued lines into one recipe line, the second takes the
// TABs out of the joined text.
std::string entry_of(const Entry& entry)
{
    std::vector<std::string> recipe;
    for (const std::string& line : entry.recipe) {
        // Only the last character of the line before counts. After a backslash the next line is
        // joined whatever it starts with; otherwise a line without a TAB is left out.
        bool continued = !recipe.empty() && recipe.back().ends_with('\\');
        if (continued) {
            recipe.back() += "\n" + line;
        } else if (line.starts_with("\t")) {
            recipe.push_back(line.substr(1));
        }
    }
    for (std::string& line : recipe) {
        // The reader drops the first TAB of a recipe line's continuation.
        std::string::size_type at = 0;
        // "a \", line end, TAB, "b" becomes "a \", line end, "b". One TAB goes per continuation,
        // so deeper indentation stays, and the search resumes after the backslash and line end.
        while ((at = line.find("\\\n\t", at)) != std::string::npos) {
            line.erase(at + 2, 1);
            at += 2;
        }
    }
    return entry_text(entry.header, recipe);
}

// Splits the lines from begin up to, but not including, end into entries. A blank line ends an
// entry; the first line that is neither a comment nor a variable is its header, and later ones are
// its recipe.
std::vector<Entry> read_entries(const std::vector<std::string>& lines, std::size_t begin, std::size_t end)
{
    std::vector<Entry> entries;
    Entry current;
    bool open = false;
    auto close = [&] {
        if (open) {
            entries.push_back(std::move(current));
        }
        // The moved-from entry is replaced by a fresh one, so no stem or recipe line carries over
        // to the next target.
        current = Entry();
        open = false;
    };
    bool after_origin = false;
    for (std::size_t i = begin; i < end; ++i) {
        const std::string& line = lines[i];
        bool variable_line = after_origin;
        // An origin comment has one space after "#", the notes on a target have two. The flag
        // takes effect on the following line, which is then skipped as a variable. "# Not a
        // target:" is excepted because a header follows it, not a variable.
        after_origin = line.starts_with("# ") && !line.starts_with("#  ") && line != "# Not a target:";
        if (line.empty()) {
            close();
            continue;
        }
        if (variable_line) {
            // A target-specific variable, printed under its origin.
            continue;
        }
        if (line.starts_with("#")) {
            const std::string marker = "#  Implicit/static pattern stem: '";
            if (open && line.starts_with(marker)) {
                // The extra 1 takes off the closing quote: a note ending in "stem: 'foo'" gives
                // foo.
                current.stem = line.substr(marker.size(), line.size() - marker.size() - 1);
            }
            continue;
        }
        if (!open) {
            current.header = line;
            open = true;
            continue;
        }
        current.recipe.push_back(line);
    }
    close();
    return entries;
}

// The name before the separator: ": " or the ":" that ends the line; a
// name may hold escaped colons ("a:b: c").
std::string target_of(const std::string& header)
{
    // "a:b: c" splits at the second colon and gives "a:b". "all:" has no ": ", so its last
    // character is taken as the separator.
    std::size_t colon = header.find(": ");
    if (colon == std::string::npos) {
        colon = header.size() - 1;
    }
    std::string name = header.substr(0, colon);
    // For a double-colon rule the cut falls on the second colon: "x:: y" leaves "x:", and the
    // first colon is dropped here.
    if (!name.empty() && name.back() == ':') {
        name.pop_back();
    }
    return name;
}

}  // namespace

GnuDatabase parse_gnu_database(const std::string& output)
{
    GnuDatabase db;
    std::vector<std::string> lines = split_lines(output);
    // lines.size() stands for a section that was not found; the loop and the two blocks below then
    // do nothing for it.
    std::size_t variables = lines.size();
    std::size_t implicit = lines.size();
    std::size_t files = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "# Variables") {
            variables = i;
        } else if (lines[i] == "# Implicit Rules") {
            implicit = i;
        } else if (lines[i] == "# Files") {
            files = i;
        }
    }
    // The variables end at whichever of the other two sections comes first. Each definition is
    // looked for right below its origin comment, hence the i + 1 bound.
    for (std::size_t i = variables + 1; i + 1 < lines.size() && i < implicit && i < files; ++i) {
        const std::string& comment = lines[i];
        if (!comment.starts_with("# ") || lines[i + 1].starts_with("#") || lines[i + 1].empty()) {
            continue;
        }
        const std::string& definition = lines[i + 1];
        GnuVariable var;
        var.origin = origin_of(comment);
        std::string name;
        if (definition.starts_with("define ")) {
            name = definition.substr(7);
            std::string value;
            // Nested defines are counted, so an inner "endef" stays part of the value and only the
            // matching one ends it.
            int depth = 1;
            for (std::size_t j = i + 2; j < lines.size(); ++j) {
                if (lines[j].starts_with("define ")) {
                    ++depth;
                } else if (lines[j] == "endef" && --depth == 0) {
                    break;
                }
                // Line ends go between the lines and not after the last, so a body of "a" and "b"
                // gives "a\nb".
                value += (j > i + 2 ? "\n" : "") + lines[j];
            }
            var.value = value;
        } else {
            std::size_t op = definition.find(" = ");
            std::size_t simple = definition.find(" := ");
            // The operator that comes first decides: "A := b = c" is simple with the value "b =
            // c", while "A = b := c" is recursive with the value "b := c".
            if (simple != std::string::npos && (op == std::string::npos || simple < op)) {
                name = definition.substr(0, simple);
                var.value = definition.substr(simple + 4);
                var.is_simple = true;
                // A simple value is printed with each "$" doubled.
                for (std::size_t at = 0; (at = var.value.find("$$", at)) != std::string::npos; ++at) {
                    var.value.erase(at, 1);
                }
            } else if (op != std::string::npos) {
                name = definition.substr(0, op);
                var.value = definition.substr(op + 3);
            } else {
                continue;
            }
            // A value holding line ends goes on until the next comment or blank line.
            for (std::size_t j = i + 2; j < lines.size() && !lines[j].empty() && !lines[j].starts_with("#"); ++j) {
                var.value += "\n" + lines[j];
            }
        }
        db.variables[name] = var;
    }
    if (implicit < lines.size()) {
        std::size_t end = implicit + 1;
        // The search is for lower-case "implicit rules", as in the count line that closes the
        // section, so the title "# Implicit Rules" does not match.
        while (end < lines.size() && !(lines[end].starts_with("# ") && lines[end].find("implicit rules") != std::string::npos)) {
            ++end;
        }
        for (const Entry& entry : read_entries(lines, implicit + 1, end)) {
            db.pattern_rules.push_back(entry_of(entry));
        }
    }
    if (files < lines.size()) {
        std::size_t end = files + 1;
        while (end < lines.size() && !lines[end].starts_with("# files hash-table stats")) {
            ++end;
        }
        for (const Entry& entry : read_entries(lines, files + 1, end)) {
            std::string name = target_of(entry.header);
            // Several entries for one name are appended in printed order, which keeps the separate
            // blocks of a double-colon target.
            db.files[name] += entry_of(entry);
            // An entry without a stem leaves a stem stored earlier for the same name in place.
            if (!entry.stem.empty()) {
                db.stems[name] = entry.stem;
            }
        }
    }
    return db;
}

GnuDatabase gnu_database(const std::string& folder, const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"-p"};
    all.insert(all.end(), args.begin(), args.end());
    return parse_gnu_database(run_gnu_make_in(folder, all).output);
}

}  // namespace recipe_loom::testing
