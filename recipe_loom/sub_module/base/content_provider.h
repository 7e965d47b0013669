/*
 * ContentProvider: the source of a makefile text that a reader takes its
 * physical lines from (a file, a built-in text, an $(eval) text). The make
 * context points at the one being read, so that variable definitions know
 * which makefile they come from: file_name() is the file's name, or ""
 * for a text that is no file (an $(eval) or --eval text).
 */
#ifndef RECIPE_LOOM_BASE_CONTENT_PROVIDER_H
#define RECIPE_LOOM_BASE_CONTENT_PROVIDER_H

#include <optional>
#include <string>

namespace recipe_loom {

class ContentProvider {
public:
    virtual ~ContentProvider() = default;

    // The next physical line, or none after the last.
    virtual std::optional<std::string> get_next_line() = 0;
    // The name the source was made with.
    virtual const std::string& get_file_name() const = 0;
    // The file behind the source, or "" when there is none.
    virtual const std::string& file_name() const = 0;
    virtual void close() {}
};

}  // namespace recipe_loom

#endif
