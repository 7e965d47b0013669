/*
 * UniqueWords: words in the order they were first added, each once, with a
 * hash of the words held so that adding stays constant time however many
 * there are (the prerequisites of one archive or built-in object run into
 * the thousands; a search through the list for each one would make the
 * work grow with their square).
 */
#ifndef RECIPE_LOOM_BASE_UNIQUE_WORDS_H
#define RECIPE_LOOM_BASE_UNIQUE_WORDS_H

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace recipe_loom {

class UniqueWords {
public:
    explicit UniqueWords(std::size_t expected = 0)
    {
        words_.reserve(expected);
        seen_.reserve(expected);
    }

    // Adds the word unless it is held already; true when it was added.
    bool add(std::string word)
    {
        if (seen_.count(word) != 0) {
            return false;
        }
        bool moves = words_.size() == words_.capacity();
        words_.push_back(std::move(word));
        if (moves) {
            // The words moved (a short one with its characters): the views
            // are taken again.
            seen_.clear();
            for (const std::string& held : words_) {
                seen_.insert(held);
            }
        } else {
            seen_.insert(words_.back());
        }
        return true;
    }

    bool contains(std::string_view word) const { return seen_.count(word) != 0; }

    const std::vector<std::string>& words() const { return words_; }

    // The words; the list is empty afterwards.
    std::vector<std::string> take()
    {
        seen_.clear();
        return std::move(words_);
    }

private:
    std::vector<std::string> words_;
    std::unordered_set<std::string_view> seen_;
};

}  // namespace recipe_loom

#endif
