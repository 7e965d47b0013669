/*
 * The option table and the parser's walk over the words.
 */
#include "entry/commandline.h"

#include <array>
#include <charconv>
#include <string_view>

#include "base/make_logger.h"
#include "eval/secret_names.h"

namespace recipe_loom {

namespace {

// Turns the command-line words into a MakeOptions and the list of remaining arguments. Walker goes
// through the words once, finds an option's row in kOptions by letter or long name, fetches a
// value where the kind calls for one, and lets apply store it through the row's member pointer. A
// bad value or an ambiguous name throws CommandLineError, whereas an unknown option is kept as an
// argument and the first such message is remembered. unknown_option walks the same words again to
// get that message.
enum class Kind {
    on,            // a switch set on
    off,           // a switch cleared
    value,         // one text, the last one given counts
    list,          // every value in order
    optional_int,  // an integer, 1 when given bare
};

// A row sets the one member pointer that its kind uses: flag for on and off, list for list, number
// for optional_int, and text or maybe_text for value. apply follows the pointer by kind, so a row
// where the two disagree would go through a null one.
struct OptionSpec {
    char short_name;  // 0: long only
    std::array<std::string_view, 4> long_names;
    Kind kind;
    bool MakeOptions::*flag = nullptr;
    std::vector<std::string> MakeOptions::*list = nullptr;
    long MakeOptions::*number = nullptr;
    std::string MakeOptions::*text = nullptr;
    // Stays without a value until the option is given, so an option left out differs from one
    // given an empty text.
    std::optional<std::string> MakeOptions::*maybe_text = nullptr;
};

using O = MakeOptions;

// Rows may share a member: k sets keep_going and S clears it, so the later of the two on the
// command line wins. The array's size is written out and has to grow with each new row.
const std::array<OptionSpec, 36> kOptions = {{
    {'b', {}, Kind::on, &O::opt_bm},
    {'m', {}, Kind::on, &O::opt_bm},
    {'B', {"always-make"}, Kind::on, &O::always_make},
    {'C', {"directory"}, Kind::value, nullptr, nullptr, nullptr, nullptr, &O::work_dir},
    {'d', {}, Kind::on, &O::verbose},
    {0, {"dump-json"}, Kind::on, &O::dump_json},
    {0, {"dump-json-dir"}, Kind::list, nullptr, &O::dump_json_dir},
    {0, {"debug"}, Kind::on, &O::debug},
    {'e', {"environment-overrides"}, Kind::on, &O::env_override},
    {0, {"eval"}, Kind::list, nullptr, &O::eval_string},
    {'f', {"file", "makefile"}, Kind::list, nullptr, &O::makefiles},
    {'i', {"ignore-errors"}, Kind::on, &O::ignore_errors},
    {'I', {"include-dir"}, Kind::list, nullptr, &O::include_dirs},
    {'j', {"jobs"}, Kind::optional_int, nullptr, nullptr, &O::job_count},
    {'k', {"keep-going"}, Kind::on, &O::keep_going},
    {'l', {"load-average", "max-load"}, Kind::optional_int, nullptr, nullptr, &O::load_avg},
    {'L', {"check-symlink-times"}, Kind::on, &O::symlink_times},
    {'n', {"just-print", "recon", "dry-run"}, Kind::on, &O::just_print},
    {'o', {"old-file", "assume-old"}, Kind::list, nullptr, &O::old_files},
    {'O', {"output-sync"}, Kind::on, &O::output_sync},
    {'p', {"print-data-base"}, Kind::on, &O::print_database},
    {'q', {"question"}, Kind::on, &O::question},
    {'r', {"no-builtin-rules"}, Kind::on, &O::disable_builtin_rules},
    {'R', {"no-builtin-variables"}, Kind::on, &O::disable_builtin_variable},
    {'s', {"silent"}, Kind::on, &O::silent},
    {'S', {"no-keep-going", "stop"}, Kind::off, &O::keep_going},
    {0, {"source-dir"}, Kind::list, nullptr, &O::source_dir},
    {'t', {"touch"}, Kind::on, &O::touch},
    {0, {"trace"}, Kind::on, &O::trace},
    {'v', {"version"}, Kind::on, &O::print_version},
    {'w', {"print-directory"}, Kind::on, &O::print_dir},
    {0, {"no-print-directory"}, Kind::on, &O::print_dir},
    {'W', {"what-if", "new-file", "assume-new"}, Kind::list, nullptr, &O::new_file},
    {0, {"warn-undefined-variables"}, Kind::on, &O::warn_undefined_variables},
    {0, {"log-level"}, Kind::value, nullptr, nullptr, nullptr, &O::log_level},
    {0, {"log-dir"}, Kind::value, nullptr, nullptr, nullptr, &O::log_dir},
}};

// optional_int is not counted here because its value may be missing; the callers test for that
// kind separately.
bool takes_value(const OptionSpec& spec) { return spec.kind == Kind::value || spec.kind == Kind::list; }

const OptionSpec* find_short(char letter)
{
    for (const OptionSpec& spec : kOptions) {
        // Rows with a long name only hold 0 as their letter, and the first test keeps a NUL
        // character in a word from matching them.
        if (spec.short_name != 0 && spec.short_name == letter) {
            return &spec;
        }
    }
    return nullptr;
}

// The option a long name (without dashes) names: an exact name, or the one
// option whose names alone begin with it. Throws on an ambiguous prefix.
const OptionSpec* find_long(std::string_view name)
{
    const OptionSpec* match = nullptr;
    std::string candidates;
    int count = 0;
    for (const OptionSpec& spec : kOptions) {
        for (std::string_view long_name : spec.long_names) {
            if (long_name.empty()) {
                continue;
            }
            // An exact name wins even when prefix matches were counted before it, so "dump-json"
            // isn't ambiguous beside "dump-json-dir".
            if (long_name == name) {
                return &spec;
            }
            // "dir" fits "directory" alone and is accepted, while "no-b" fits two names and throws
            // below. The empty name of "--=x" begins every name and so throws as well.
            if (long_name.substr(0, name.size()) == name) {
                match = &spec;
                ++count;
                candidates += (candidates.empty() ? "--" : ", --") + std::string(long_name);
            }
        }
    }
    if (count > 1) {
        throw CommandLineError("ambiguous option: --" + std::string(name) + " could match " + candidates);
    }
    return match;
}

std::string option_name(const OptionSpec& spec)
{
    if (!spec.long_names[0].empty()) {
        return "--" + std::string(spec.long_names[0]);
    }
    return std::string("-") + spec.short_name;
}

long parse_integer(const OptionSpec& spec, std::string_view text)
{
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that doesn't belong to the number, so the end test
    // refuses "4x". It accepts a minus but no plus sign or leading blank, and a number too large
    // for long comes back as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw CommandLineError("argument " + option_name(spec) + ": invalid int value: '" + std::string(text) + "'");
    }
    return value;
}

// For the kinds value and list the value must be present, since it is read without a test; the
// walker gets it from the word itself or from next_value, which throws when there is none.
void apply(const OptionSpec& spec, MakeOptions& options, const std::optional<std::string>& value)
{
    switch (spec.kind) {
    case Kind::on:
        options.*spec.flag = true;
        break;
    case Kind::off:
        options.*spec.flag = false;
        break;
    case Kind::value:
        if (spec.text != nullptr) {
            options.*spec.text = *value;
        } else {
            options.*spec.maybe_text = *value;
        }
        break;
    case Kind::list:
        (options.*spec.list).push_back(*value);
        break;
    case Kind::optional_int:
        options.*spec.number = value ? parse_integer(spec, *value) : 1;
        break;
    }
}

// Keeps a reference to the words, so the vector must outlive the walker. One walker serves for one
// run, because run moves the results out and leaves the index at the end.
class Walker {
public:
    explicit Walker(const std::vector<std::string>& args) : args_(args) {}

    std::pair<MakeOptions, std::vector<std::string>> run()
    {
        while (index_ < args_.size()) {
            const std::string& word = args_[index_++];
            if (only_arguments_) {
                arguments_.push_back(word);
            } else if (word == "--") {
                // The first "--" is itself dropped, and a later one is an ordinary argument.
                only_arguments_ = true;
            } else if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
                long_option(word);
            } else if (word.size() > 1 && word[0] == '-' && word[1] != '-') {
                short_options(word);
            } else {
                // A lone "-" and an empty word end up here too, beside goals and assignments.
                arguments_.push_back(word);
            }
        }
        return {std::move(options_), std::move(arguments_)};
    }

    // Filled in by run, so it has a meaning only after that call.
    const std::optional<std::string>& unknown() const { return unknown_; }

private:
    void note_unknown(std::string message)
    {
        // Later messages are dropped, so the one reported belongs to the first unknown option in
        // word order.
        if (!unknown_) {
            unknown_ = std::move(message);
        }
    }

    // The next word as the value of spec.
    std::string next_value(const OptionSpec& spec)
    {
        if (index_ >= args_.size()) {
            throw CommandLineError("argument " + option_name(spec) + ": expected one argument");
        }
        return args_[index_++];
    }

    // The bare or given integer of -j and -l from the next word.
    std::optional<std::string> next_optional_number()
    {
        // A word with a leading dash is left for the next round: "-j -k" gives a job count of 1
        // and then reads "-k" as an option, while "-j 8" takes the 8.
        if (index_ < args_.size() && !args_[index_].empty() && args_[index_][0] != '-') {
            return args_[index_++];
        }
        return std::nullopt;
    }

    void long_option(const std::string& word)
    {
        std::string_view body = std::string_view(word).substr(2);
        std::size_t equals = body.find('=');
        // Without an equals sign the position is npos, and substr then takes the whole body as the
        // name.
        std::string_view name = body.substr(0, equals);
        const OptionSpec* spec = find_long(name);
        if (spec == nullptr) {
            note_unknown("unrecognized option '" + word + "'");
            arguments_.push_back(word);
            return;
        }
        std::optional<std::string> value;
        if (equals != std::string_view::npos) {
            // A switch can't take a value, so "--silent=1" ends the parse with an error.
            if (!takes_value(*spec) && spec->kind != Kind::optional_int) {
                throw CommandLineError("argument " + option_name(*spec) + ": ignored explicit argument '"
                                       + std::string(body.substr(equals + 1)) + "'");
            }
            // Everything after the first equals sign is the value, even when it is empty or holds
            // another one: "--eval=A=1" gives "A=1".
            value = std::string(body.substr(equals + 1));
        } else if (takes_value(*spec)) {
            value = next_value(*spec);
        } else if (spec->kind == Kind::optional_int) {
            value = next_optional_number();
        }
        apply(*spec, options_, value);
    }

    void short_options(const std::string& word)
    {
        // The group is taken only when its letters, up to the first option
        // with a value, are all options; otherwise the word is an argument.
        for (std::size_t i = 1; i < word.size(); ++i) {
            const OptionSpec* spec = find_short(word[i]);
            if (spec == nullptr) {
                note_unknown(std::string("invalid option -- '") + word[i] + "'");
                // Nothing has been applied yet at this point, so "-kz" becomes an argument as a
                // whole and keep_going stays as it was.
                arguments_.push_back(word);
                return;
            }
            // What follows this letter is its value and not more options, so the check stops: in
            // "-Iout" the letters of "out" are not looked up.
            if (takes_value(*spec) || spec->kind == Kind::optional_int) {
                break;
            }
        }
        for (std::size_t i = 1; i < word.size(); ++i) {
            // The loop above has found every letter that this one reaches, so the pointer is never
            // null.
            const OptionSpec& spec = *find_short(word[i]);
            std::string rest = word.substr(i + 1);
            if (takes_value(spec)) {
                // "-fx.mk" takes the rest of the word as the value, and "-kf x.mk" sets keep_going
                // and then takes the next word.
                apply(spec, options_, rest.empty() ? next_value(spec) : rest);
                return;
            }
            if (spec.kind == Kind::optional_int) {
                apply(spec, options_, rest.empty() ? next_optional_number() : std::optional<std::string>(rest));
                return;
            }
            apply(spec, options_, std::nullopt);
        }
    }

    const std::vector<std::string>& args_;
    std::size_t index_ = 0;
    bool only_arguments_ = false;
    MakeOptions options_;
    std::vector<std::string> arguments_;
    std::optional<std::string> unknown_;
};

}  // namespace

// When looks_secret accepts the name, NAME=abc is logged as NAME=<withheld>; a word without an
// equals sign is logged unchanged.
std::string loggable_word(const std::string& word)
{
    std::size_t equals = word.find('=');
    if (equals == std::string::npos || !looks_secret(std::string_view(word).substr(0, equals))) {
        return word;
    }
    return word.substr(0, equals + 1) + "<withheld>";
}

CommandLine::CommandLine(std::vector<std::string> args) : args_(std::move(args)) {}

std::pair<MakeOptions, std::vector<std::string>> CommandLine::get_options() const
{
    auto parsed = Walker(args_).run();
    // Switching off the built-in variables switches off the built-in rules as well. This comes
    // before the log line, so that the line shows the options as they are returned.
    if (parsed.first.disable_builtin_variable) {
        parsed.first.disable_builtin_rules = true;
    }
    MAKE_LOG_INFO("Get options %s", parsed.first.describe().c_str());
    std::string arguments;
    for (const std::string& argument : parsed.second) {
        arguments += (arguments.empty() ? "'" : ", '") + loggable_word(argument) + "'";
    }
    arguments = "[" + arguments + "]";
    MAKE_LOG_INFO("Get arguments %s", arguments.c_str());
    return parsed;
}

// Parses the words anew, so it can throw CommandLineError just as get_options does.
std::optional<std::string> CommandLine::unknown_option() const
{
    Walker walker(args_);
    walker.run();
    // Returned as a copy, because the walker that holds the message ends with this call.
    return walker.unknown();
}

}  // namespace recipe_loom
