/*
 * The shell-line reader: one left-to-right pass that collects words,
 * operators and redirections into simple commands.
 */
#include "read/shell_command.h"

#include <array>
#include <optional>

#include "base/text.h"

namespace recipe_loom {

namespace {

// match() takes the first hit, so each two-character operator must stand before its own first
// character: with "&" ahead of "&&", one "&&" would be read as two operators.
constexpr std::array<std::string_view, 11> kControlOperators = {";;", "&&", "||", "|&", ";", "&", "|", "(", ")",
                                                                "\n", "\r"};
// Longest first, so that the first match is the whole operator.
constexpr std::array<std::string_view, 12> kRedirections = {"&>>", "<<<", "<<-", "&>", ">>", ">&", ">|",
                                                            "<<",  "<>",  "<&",  ">",  "<"};

bool is_digits(std::string_view word)
{
    if (word.empty()) {
        return false;
    }
    for (char c : word) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Holds one word, one command and at most one redirection in progress. step() consumes input,
// end_word() hands the word to the waiting redirection or to the command, and end_command() hands
// the command to the result. read() moves the result out, so a reader serves for one line only.
class LineReader {
public:
    explicit LineReader(std::string_view line) : line_(line) {}

    ShellLine read()
    {
        // A broken line stops the loop, yet what was collected so far is still flushed below.
        // Callers therefore have to look at is_broken before they rely on the commands.
        while (pos_ < line_.size() && !out_.is_broken) {
            step();
        }
        // The word has to be closed before the command, or the last word of the line would miss
        // its command.
        end_word();
        end_command(line_.size());
        return std::move(out_);
    }

private:
    void step()
    {
        char c = line_[pos_];
        if (c == ' ' || c == '\t') {
            end_word();
            ++pos_;
            return;
        }
        // Within a word "#" is ordinary, so "a#b" stays one word. The line end is left in place
        // for the next step, where it ends the command.
        if (c == '#' && !in_word_) {
            while (pos_ < line_.size() && line_[pos_] != '\n') {
                ++pos_;
            }
            return;
        }
        if (c == '\\') {
            read_escape();
            return;
        }
        if (c == '\'') {
            read_single_quoted();
            return;
        }
        if (c == '"') {
            read_double_quoted();
            return;
        }
        if (c == '`') {
            in_word_ = true;
            substitution_ = true;
            // The text is copied with its backticks, since nothing is expanded. With no closing
            // backtick, end is the line size and the rest of the line is taken.
            std::size_t end = skip_backticks(pos_ + 1);
            word_.append(line_.substr(pos_, end - pos_));
            pos_ = end;
            return;
        }
        if (c == '$' && pos_ + 1 < line_.size() && (line_[pos_ + 1] == '(' || line_[pos_ + 1] == '{')) {
            read_dollar_group();
            return;
        }
        if (starts_operator(c)) {
            // Redirections are tried before control operators because "&>" and "&>>" would
            // otherwise be split at their "&", which is a control operator by itself.
            if (std::optional<std::string_view> op = match(kRedirections)) {
                read_redirection(*op);
                return;
            }
            if (std::optional<std::string_view> op = match(kControlOperators)) {
                end_word();
                // The command's text ends before the operator, and command_start_ then moves
                // behind it, so operators appear in no command's text.
                end_command(pos_);
                pos_ += op->size();
                command_start_ = pos_;
                return;
            }
        }
        // The character and the plain ones after it belong to the word.
        in_word_ = true;
        // The current character is taken without a test. A "$" with no bracket behind it, as in
        // "$HOME", is not plain but ends up here, and without this first step the reader would
        // stay on it forever.
        std::size_t end = pos_ + 1;
        while (end < line_.size() && is_plain(line_[end])) {
            ++end;
        }
        word_.append(line_.substr(pos_, end - pos_));
        pos_ = end;
    }

    // The first characters of the redirection and control operators.
    static bool starts_operator(char c)
    {
        // match() is tried only for these characters, so an operator added to either table with a
        // new first character must be listed here as well.
        switch (c) {
            case '<': case '>': case '&': case ';': case '|': case '(': case ')': case '\n': case '\r':
                return true;
            default:
                return false;
        }
    }

    // A character that step() would only append to the word in progress:
    // '#' too, which starts a comment only outside a word.
    static bool is_plain(char c)
    {
        switch (c) {
            case ' ': case '\t': case '\\': case '\'': case '"': case '`': case '$':
                return false;
            default:
                return !starts_operator(c);
        }
    }

    template <std::size_t N>
    std::optional<std::string_view> match(const std::array<std::string_view, N>& operators) const
    {
        for (std::string_view op : operators) {
            if (line_.substr(pos_).starts_with(op)) {
                return op;
            }
        }
        return std::nullopt;
    }

    void read_escape()
    {
        // A backslash that ends the line has nothing to escape and is kept as a character of the
        // word.
        if (pos_ + 1 >= line_.size()) {
            in_word_ = true;
            word_ += '\\';
            ++pos_;
            return;
        }
        char next = line_[pos_ + 1];
        pos_ += 2;
        // Backslash and line end vanish together without opening or closing a word: "ab",
        // backslash, line end, "cd" gives the one word "abcd".
        if (next == '\n') {
            return;
        }
        in_word_ = true;
        word_ += next;
    }

    void read_single_quoted()
    {
        // A backslash has no meaning between single quotes, so the very next quote closes them.
        // When there is none, pos_ stays where it is and is_broken ends the loop in read().
        std::size_t close = line_.find('\'', pos_ + 1);
        if (close == std::string_view::npos) {
            out_.is_broken = true;
            return;
        }
        // Set even when nothing stands between the quotes, so that '' yields an empty word instead
        // of no word.
        in_word_ = true;
        word_.append(line_.substr(pos_ + 1, close - pos_ - 1));
        pos_ = close + 1;
    }

    void read_double_quoted()
    {
        in_word_ = true;
        std::size_t i = pos_ + 1;
        while (i < line_.size()) {
            char c = line_[i];
            if (c == '"') {
                pos_ = i + 1;
                return;
            }
            if (c == '\\' && i + 1 < line_.size()) {
                char next = line_[i + 1];
                // Only before these four does the backslash go away. Before a line end both
                // characters go, and before anything else both stay: "\a" in double quotes remains
                // two characters.
                if (next == '$' || next == '`' || next == '"' || next == '\\') {
                    word_ += next;
                } else if (next != '\n') {
                    word_ += c;
                    word_ += next;
                }
                i += 2;
                continue;
            }
            if (c == '`') {
                substitution_ = true;
                std::size_t end = skip_backticks(i + 1);
                word_.append(line_.substr(i, end - i));
                i = end;
                continue;
            }
            if (c == '$' && i + 1 < line_.size() && (line_[i + 1] == '(' || line_[i + 1] == '{')) {
                std::size_t end = skip_group(i + 1);
                std::string_view group = line_.substr(i, end - i);
                // A "${...}" group counts only when its text holds a substitution, as in
                // "${x:-$(cmd)}"; a plain "${x}" does not set the flag.
                substitution_ = substitution_ || line_[i + 1] == '(' || holds_substitution(group);
                word_.append(group);
                i = end;
                continue;
            }
            word_ += c;
            ++i;
        }
        // Reached only when no closing quote was found. The partial word remains open and is
        // flushed by read().
        out_.is_broken = true;
        pos_ = line_.size();
    }

    // '$(...)', '$((...))' or '${...}', copied as written into the word.
    void read_dollar_group()
    {
        in_word_ = true;
        std::size_t end = skip_group(pos_ + 1);
        std::string_view group = line_.substr(pos_, end - pos_);
        substitution_ = substitution_ || line_[pos_ + 1] == '(' || holds_substitution(group);
        word_.append(group);
        pos_ = end;
    }

    static bool holds_substitution(std::string_view group)
    {
        return group.find("$(") != std::string_view::npos || group.find('`') != std::string_view::npos;
    }

    // From an opening "(" or "{" at open: the position behind its closer,
    // quotes inside honoured. Marks the line broken when there is none.
    std::size_t skip_group(std::size_t open)
    {
        char opener = line_[open];
        char closer = opener == '(' ? ')' : '}';
        // The scan starts on the opener itself, which raises the depth to 1. For "(a (b) c)" the
        // depth runs 1, 2, 1, 0, and the position after the last ")" is returned.
        int depth = 0;
        std::size_t i = open;
        while (i < line_.size()) {
            char c = line_[i];
            if (c == '\\') {
                // This can step past the end of the line. The loop condition catches that, and the
                // group then counts as unclosed.
                i += 2;
                continue;
            }
            if (c == '\'') {
                std::size_t close = line_.find('\'', i + 1);
                if (close == std::string_view::npos) {
                    break;
                }
                i = close + 1;
                continue;
            }
            if (c == '"') {
                std::size_t k = i + 1;
                while (k < line_.size() && line_[k] != '"') {
                    k += line_[k] == '\\' ? 2 : 1;
                }
                if (k >= line_.size()) {
                    break;
                }
                i = k + 1;
                continue;
            }
            if (c == opener) {
                ++depth;
            } else if (c == closer && --depth == 0) {
                return i + 1;
            }
            ++i;
        }
        out_.is_broken = true;
        // The line size serves callers as an ordinary end: their substr() copies the rest and pos_
        // lands at the end.
        return line_.size();
    }

    std::size_t skip_backticks(std::size_t from)
    {
        std::size_t i = from;
        while (i < line_.size()) {
            // An escaped backtick does not close the substitution, so nested ones written with
            // backslashes are passed over.
            if (line_[i] == '\\') {
                i += 2;
                continue;
            }
            if (line_[i] == '`') {
                return i + 1;
            }
            ++i;
        }
        out_.is_broken = true;
        return line_.size();
    }

    void read_redirection(std::string_view op)
    {
        // A word of digits right before the operator is its descriptor.
        if (in_word_ && is_digits(word_)) {
            // The digits are dropped, not stored: "2>err" gives only the operator ">" with target
            // "err". In "echo 2 >err" the blank has already closed the word, so "2" stays an
            // argument.
            word_.clear();
            in_word_ = false;
        } else {
            end_word();
        }
        pos_ += op.size();
        if ((op == "<" || op == ">") && pos_ < line_.size() && line_[pos_] == '(') {
            // Process substitution: a command of its own.
            substitution_ = true;
            // pos_ is on the "(", where skip_group() expects it. The group adds no word; only the
            // substitution flag records it.
            pos_ = skip_group(pos_);
            return;
        }
        // The operator waits here until end_word() delivers its target. Blanks in between do no
        // harm, because end_word() returns at once when no word is open.
        pending_redirection_ = std::string(op);
    }

    void end_word()
    {
        // in_word_ decides, not whether word_ is empty, because a quoted empty word must be kept.
        if (!in_word_) {
            return;
        }
        if (pending_redirection_) {
            command_.redirections.push_back(ShellRedirection{std::move(*pending_redirection_), std::move(word_)});
            pending_redirection_.reset();
        } else {
            command_.words.push_back(std::move(word_));
        }
        // A moved-from string has an unspecified value, so it is cleared before the next word is
        // appended to it.
        word_.clear();
        in_word_ = false;
    }

    // end is the position just behind the command, before any operator. Call end_word() first.
    void end_command(std::size_t end)
    {
        if (pending_redirection_) {
            // A redirection without a target.
            command_.redirections.push_back(ShellRedirection{std::move(*pending_redirection_), std::string()});
            pending_redirection_.reset();
        }
        command_.has_substitution = command_.has_substitution || substitution_;
        substitution_ = false;
        // Empty pieces, such as the one between the separators in "a; ; b", give no command. A
        // piece that holds nothing but a process substitution has no words but is kept, since it
        // would run something.
        if (!command_.words.empty() || !command_.redirections.empty() || command_.has_substitution) {
            command_.text = std::string(trim(line_.substr(command_start_, end - command_start_)));
            out_.commands.push_back(std::move(command_));
        }
        command_ = SimpleCommand();
    }

    // A view: the line must outlive the reader. The commands own copies of their text.
    std::string_view line_;
    std::size_t pos_ = 0;
    std::size_t command_start_ = 0;
    ShellLine out_;
    SimpleCommand command_;
    std::string word_;
    bool in_word_ = false;
    bool substitution_ = false;
    std::optional<std::string> pending_redirection_;
};

}  // namespace

bool SimpleCommand::writes_file() const
{
    for (const ShellRedirection& redirection : redirections) {
        std::string_view op = redirection.op;
        std::string_view target = redirection.target;
        if (target == "/dev/null") {
            continue;
        }
        if (op == ">&" || op == "<&") {
            // A descriptor copy ('2>&1', '>&-', '3<&0-') writes nothing;
            // '>&word' sends both outputs to the file word.
            std::string_view number = target.ends_with('-') ? target.substr(0, target.size() - 1) : target;
            if (op == ">&" && !number.empty() && !is_digits(number)) {
                return true;
            }
            continue;
        }
        // Of the operators left, those with ">" write: ">", ">>", ">|", "&>", "&>>" and also "<>".
        // The input forms "<", "<<", "<<-" and "<<<" do not.
        if (op.find('>') != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

ShellLine split_simple_commands(std::string_view line) { return LineReader(line).read(); }

}  // namespace recipe_loom
