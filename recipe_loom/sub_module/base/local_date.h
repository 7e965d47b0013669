/*
 * LocalDate: the local date and time of a second as "%Y-%m-%d %H:%M:%S",
 * the text of the last second asked for kept for the next question. The
 * log's lines come many to a second, and files made together share their
 * second: each asker keeps a LocalDate of its own.
 */
#ifndef RECIPE_LOOM_BASE_LOCAL_DATE_H
#define RECIPE_LOOM_BASE_LOCAL_DATE_H

#include <ctime>
#include <string_view>

namespace recipe_loom {

class LocalDate {
public:
    // Valid until the next call.
    std::string_view text(std::time_t seconds);

private:
    std::time_t dated_ = -1;
    char text_[48] = "";
    std::size_t size_ = 0;
};

}  // namespace recipe_loom

#endif
