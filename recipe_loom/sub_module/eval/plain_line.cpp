/*
 * Reading a plain sub-line: a character set that leaves bash nothing to
 * expand, quoted strings that it takes literally, the operators ";" and
 * "&&" (or "||" alone), and a last comment; and whether bash can start.
 */
#include "eval/plain_line.h"

#include <unistd.h>

#include <array>
#include <cctype>

namespace recipe_loom {

namespace {

// Below the single-argument limit of execve, so that bash surely starts.
constexpr std::size_t kArgumentRoom = 128 * 1024 - 1024;

constexpr std::array<std::string_view, 4> kStartupNames = {"BASH_ENV", "ENV", "SHELLOPTS", "BASHOPTS"};

// Letters, digits and the punctuation that bash takes literally in a word.
bool is_plain(char c)
{
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
        return true;
    }
    switch (c) {
    case '_': case '.': case '/': case ',': case '+': case '-': case '@': case '%': case '^': case ':': case '=':
        return true;
    default:
        return false;
    }
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

class PlainReader {
public:
    // or_list: the commands are joined by "||" only (";" and "&&" not
    // taken); otherwise by ";" and "&&" only.
    PlainReader(std::string_view line, bool or_list) : line_(line), or_list_(or_list) {}

    std::optional<std::vector<PlainCommand>> read()
    {
        for (std::size_t i = 0; i < line_.size(); ++i) {
            char c = line_[i];
            bool word_start = i == 0 || is_blank(line_[i - 1]) || line_[i - 1] == ';' || line_[i - 1] == '&'
                              || line_[i - 1] == '|';
            if (c == '#' && word_start) {
                // A comment to the end of the line, which is the line's end.
                if (line_.find('\n', i) != std::string_view::npos) {
                    return std::nullopt;
                }
                break;
            }
            if (c == '"' || c == '\'') {
                // Between double quotes "$", "`", "\\" and "!" are special,
                // between single quotes nothing; a line end stays out of both.
                std::size_t close = line_.find(c, i + 1);
                if (close == std::string_view::npos) {
                    return std::nullopt;
                }
                std::string_view inside = line_.substr(i + 1, close - i - 1);
                if (inside.find('\n') != std::string_view::npos
                    || (c == '"' && inside.find_first_of("$`\\!") != std::string_view::npos)) {
                    return std::nullopt;
                }
                word_.append(inside);
                in_word_ = true;
                quoted_ = true;
                i = close;
            } else if (is_blank(c)) {
                end_word();
            } else if (c == ';') {
                if (or_list_ || !end_command(true)) {
                    return std::nullopt;
                }
            } else if (c == '&' || c == '|') {
                // "&&" or "||" only: a lone "&" is a background job, a lone
                // "|" a pipe.
                if ((c == '|') != or_list_ || i + 1 >= line_.size() || line_[i + 1] != c || !end_command(false)) {
                    return std::nullopt;
                }
                ++i;
            } else if (is_plain(c) || c == '#') {
                word_ += c;
                in_word_ = true;
            } else {
                return std::nullopt;
            }
        }
        end_word();
        if (commands_.back().words.empty()) {
            // Only after a last ";" may nothing follow.
            if (commands_.size() == 1 || !after_semicolon_) {
                return std::nullopt;
            }
            commands_.pop_back();
        }
        return std::move(commands_);
    }

private:
    void end_word()
    {
        if (!in_word_) {
            return;
        }
        PlainCommand& command = commands_.back();
        if (command.words.empty()) {
            command.command_word_quoted = quoted_;
        }
        command.words.push_back(std::move(word_));
        word_.clear();
        in_word_ = false;
        quoted_ = false;
    }

    // An operator ends the command before it, which may not be empty.
    bool end_command(bool semicolon)
    {
        end_word();
        if (commands_.back().words.empty()) {
            return false;
        }
        commands_.emplace_back();
        after_semicolon_ = semicolon;
        return true;
    }

    std::string_view line_;
    bool or_list_;
    std::vector<PlainCommand> commands_ = std::vector<PlainCommand>(1);
    std::string word_;
    bool in_word_ = false;
    bool quoted_ = false;
    bool after_semicolon_ = false;
};

}  // namespace

std::optional<std::vector<PlainCommand>> read_plain_line(std::string_view line)
{
    return PlainReader(line, false).read();
}

std::optional<std::vector<PlainCommand>> read_plain_or_list(std::string_view line)
{
    return PlainReader(line, true).read();
}

bool starts_plainly(std::string_view line, std::string_view shell_option, const Environment& environment)
{
    if (shell_option != "-c") {
        return false;
    }
    std::size_t size = line.size();
    for (const auto& [name, value] : environment) {
        for (std::string_view startup : kStartupNames) {
            if (name == startup) {
                return false;
            }
        }
        if (name.starts_with("BASH_FUNC_")) {
            return false;
        }
        size += name.size() + value.size() + 2;
    }
    return size < kArgumentRoom;
}

bool can_start_shell(const std::string& work_dir)
{
    return ::access(kBashPath, X_OK) == 0 && (work_dir.empty() || ::access(work_dir.c_str(), X_OK) == 0);
}

}  // namespace recipe_loom
