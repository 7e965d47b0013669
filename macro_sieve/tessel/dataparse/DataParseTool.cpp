// The operations of the data-file reader that only macro_sieve carries: the
// number calls of the library and the "key:value" splitter.
#include "DataParse.h"

#include "UnsealLibrary.h"
#include "workbaycommon/TextSplit.h"

#include <stdexcept>

namespace tessel {

namespace {

using NumberCall = UnsealLibrary::NumberFn UnsealLibrary::*;

// One number call through the library of set_path; the text it wrote.
std::string number_call(NumberCall call, const std::string& library_path, const std::string& key_file,
                        const std::optional<std::string>& iv, std::uint64_t a, std::uint64_t b)
{
    if (library_path.empty()) {
        throw std::runtime_error("The data-file reader has no library: set_path was not called.");
    }
    if (!iv) {
        throw std::runtime_error("The initialisation vector was not read.");
    }
    // Loaded only after both checks, so a reader that was not set up fails with its own message
    // and not the loader's.
    const UnsealLibrary library = UnsealLibrary::load(library_path);
    UnsealBlock buffer(library, library.MallocAddr(DataParse::CONTENT_SIZE));
    // Borrows the characters of iv without copying them, so iv must stay unchanged until the call
    // returns.
    InitVector vector{iv->c_str(), DataParse::GCM_IV_LEN};
    // Encoding and decoding have the same function type; the member pointer picks which of the two
    // runs.
    const char* text = (library.*call)(key_file.c_str(), vector, a, b, buffer.get());
    if (text == nullptr) {
        throw std::runtime_error("The numbers cannot be converted with the library '" + library_path + "'.");
    }
    // The returned string is copied from text before buffer is destroyed and its block released.
    return text;
}

// Reads words[index] as one unsigned number in the given base and throws unless the entire word is
// used: "12x" in base 10 stops after 2 of 3 characters and is refused. text serves only for the
// error message.
std::uint64_t number_word(const std::vector<std::string>& words, size_t index, int base, const std::string& text)
{
    if (words.size() <= index) {
        throw std::runtime_error("Two numbers are expected in '" + text + "'.");
    }
    size_t used = 0;
    std::uint64_t value = 0;
    try {
        value = std::stoull(words[index], &used, base);
    } catch (const std::exception&) {
        // A word that std::stoull rejects or that overflows is sent through the same check below,
        // where 0 characters used cannot match the word's length.
        used = 0;
    }
    // The sign needs its own test, because std::stoull accepts "-1" and wraps it to the largest
    // value.
    if (used != words[index].size() || words[index].front() == '-') {
        throw std::runtime_error("Not a number: '" + words[index] + "'.");
    }
    return value;
}

std::string trimmed(const std::string& text)
{
    const char* space = " \t\n\r\f\v";
    size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

// Needs an earlier set_path; the library path stored by decode_config is not used for number
// calls.
std::string DataParse::encode_str(std::uint64_t a, std::uint64_t b)
{
    return number_call(&UnsealLibrary::GetEncodeInt, config_path_, config_file_, gcm_iv_, a, b);
}

// The cipher is read as two hexadecimal words, so "1f" counts as 31, but the library's answer as
// two decimal ones. Both cipher words are checked before the library is loaded, and words after
// the second are ignored.
std::pair<std::uint64_t, std::uint64_t> DataParse::decode_str(const std::string& cipher)
{
    std::vector<std::string> words = workbaycommon::split_words(cipher);
    std::uint64_t a = number_word(words, 0, 16, cipher);
    std::uint64_t b = number_word(words, 1, 16, cipher);
    std::string plain = number_call(&UnsealLibrary::GetDecodeInt, config_path_, config_file_, gcm_iv_, a, b);
    std::vector<std::string> numbers = workbaycommon::split_words(plain);
    return {number_word(numbers, 0, 10, plain), number_word(numbers, 1, 10, plain)};
}

std::map<std::string, std::string> DataParse::str_to_dict(const std::string& text)
{
    std::vector<std::string> lines = workbaycommon::split_text(text, '\n');
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    std::map<std::string, std::string> dict;
    for (const std::string& raw : lines) {
        // Trims only the ends of the line; blanks next to the colon stay, so "k : v" stores " v"
        // under "k ".
        std::string line = trimmed(raw);
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            report("Get dict value failed.", "No ':' in the line '" + line + "'.");
            continue;
        }
        size_t second = line.find(':', colon + 1);
        // The value stops at a second colon: "a:b:c" stores "b" under "a". With a single colon it
        // runs to the end of the line.
        dict[line.substr(0, colon)] =
            line.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
    }
    return dict;
}

}  // namespace tessel
