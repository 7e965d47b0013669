/*
 * CommandLine: the option parser of recipe_loom. It knows make's options
 * and the program's own (the table in commandline.cpp); options may stand
 * anywhere among the other words; a short option takes its value attached
 * or as the next word and switches may be grouped ("-kn"); a long option
 * takes "=value" or the next word and may be shortened to any prefix that
 * names only one option. "-j" and "-l" take the next word only when it does
 * not begin with "-". Words that are not options, and words that look like
 * options but name none, are the arguments, in order; every word after "--"
 * is an argument. There is no help option and no help text.
 *
 * A missing value, a value of -j or -l that is not an integer and an
 * ambiguous abbreviation end the run with CommandLineError. The entry also
 * refuses a command line holding a word that looks like an option but
 * names none (unknown_option), "--help" among them; a MAKEFLAGS text,
 * which may carry options of another make, is parsed without that check.
 */
#ifndef RECIPE_LOOM_ENTRY_COMMANDLINE_H
#define RECIPE_LOOM_ENTRY_COMMANDLINE_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/make_exception.h"
#include "entry/make_options.h"

namespace recipe_loom {

class CommandLineError : public MakeError {
public:
    using MakeError::MakeError;
};

// The word as the log shows it: an assignment to a secret-looking name
// ("DB_PASSWORD=...") keeps its name and loses its value.
std::string loggable_word(const std::string& word);

class CommandLine {
public:
    explicit CommandLine(std::vector<std::string> args);

    // The options and the words the parser did not take. After parsing,
    // -R turns built-in rules off as well. Throws CommandLineError.
    std::pair<MakeOptions, std::vector<std::string>> get_options() const;

    // The first word before "--" that looks like an option and names none,
    // as make words it: "unrecognized option '--help'" for a long one,
    // "invalid option -- 'Z'" (the first unknown letter) for a short group;
    // none when there is no such word. Throws CommandLineError as
    // get_options does.
    std::optional<std::string> unknown_option() const;

private:
    std::vector<std::string> args_;
};

}  // namespace recipe_loom

#endif
