/*
 * FileContentProvider: a makefile's text read once from its file (or, for
 * the built-in texts, given as a text under a name) and served as physical
 * lines, each with its line end ("\n"; a "\r" before it is dropped, as make
 * reads files written on other systems). The last line has no line end when
 * the text does not end with one.
 *
 * StringContentProvider: a text that is no file (an $(eval) or --eval
 * text), served as the pieces between its line ends, without them.
 */
#ifndef RECIPE_LOOM_BASE_FILE_CONTENT_PROVIDER_H
#define RECIPE_LOOM_BASE_FILE_CONTENT_PROVIDER_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/content_provider.h"

namespace recipe_loom {

// A makefile larger than this is refused: no makefile is that large, and
// reading a device such as /dev/zero must not take all memory.
inline constexpr std::size_t kMaxMakefileBytes = std::size_t(1) << 30;

class FileContentProvider : public ContentProvider {
public:
    // Reads the file; throws MakeError when it cannot be read.
    explicit FileContentProvider(std::string file_name);
    // Serves the text under the name; nothing is read.
    FileContentProvider(std::string file_name, std::string text);

    std::optional<std::string> get_next_line() override;
    const std::string& get_file_name() const override { return file_name_; }
    const std::string& file_name() const override { return file_name_; }
    void close() override;

private:
    std::string file_name_;
    std::string text_;
    std::size_t next_ = 0;
};

class StringContentProvider : public ContentProvider {
public:
    explicit StringContentProvider(std::string text, std::string name = "temp");

    std::optional<std::string> get_next_line() override;
    const std::string& get_file_name() const override { return name_; }
    const std::string& file_name() const override { return no_file_; }

private:
    std::string text_;
    std::string name_;
    std::string no_file_;
    std::size_t next_ = 0;
    bool done_ = false;
};

// The whole file as bytes; throws MakeError naming the file and the reason.
std::string read_makefile_text(const std::string& path);

}  // namespace recipe_loom

#endif
