/*
 * JsonWriter: writes a JSON text as it is made, in the export's layout:
 * the JSON library's pretty form with an indentation of 4 (each member and
 * element on a line of its own, ": " after a key, "[]" and "{}" for empty
 * containers), strings with the library's escapes, every non-ASCII
 * character as a "\u" escape and bytes that are not UTF-8 as U+FFFD. The
 * text is the one that nlohmann's dump(4, ' ', true, replace) gives for
 * the same document, without building the document first; a value already
 * held as a library document can be written in place (value(json)).
 *
 * Members and elements follow one another: key() before every value of an
 * object, none inside an array.
 *
 * A writer made with a sink hands the text on in pieces of about 32 KiB as
 * it grows, and the rest at flush(), so that a large record never stands
 * whole in memory; without one, take() gives the whole text.
 */
#ifndef RECIPE_LOOM_EXPORT_JSON_WRITER_H
#define RECIPE_LOOM_EXPORT_JSON_WRITER_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace recipe_loom {

class JsonWriter {
public:
    using Sink = std::function<void(std::string_view)>;

    JsonWriter() = default;
    explicit JsonWriter(Sink sink) : sink_(std::move(sink)) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(const std::string& text) { value(std::string_view(text)); }
    void value(bool flag);
    void value(std::int64_t number);
    void value(int number) { value(static_cast<std::int64_t>(number)); }
    void null();
    void value(const nlohmann::ordered_json& document);

    // The text so far; the writer is empty afterwards.
    std::string take();

    // Hands the text not yet handed on to the sink.
    void flush();

private:
    void before_value();
    void open(char bracket);
    void close(char bracket);
    void newline_and_indent(std::size_t depth);
    void string(std::string_view text);

    // The text is written into out_, which is kept larger than the text:
    // the first used_ bytes hold it. room(n) makes n more bytes writable
    // and returns where they start; put() appends.
    char* room(std::size_t n)
    {
        if (out_.size() - used_ < n) {
            grow(n);
        }
        char* at = out_.data() + used_;
        used_ += n;
        return at;
    }
    void grow(std::size_t n);
    void put(char c) { *room(1) = c; }
    void put(std::string_view text);

    Sink sink_;
    std::string out_;
    std::size_t used_ = 0;
    // Per open container: the number of values written into it.
    std::vector<std::size_t> counts_;
    bool after_key_ = false;
};

}  // namespace recipe_loom

#endif
