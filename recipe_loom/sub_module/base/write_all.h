/*
 * Writing a whole buffer to a descriptor, across short writes and signals.
 */
#ifndef RECIPE_LOOM_BASE_WRITE_ALL_H
#define RECIPE_LOOM_BASE_WRITE_ALL_H

#include <cstddef>

namespace recipe_loom {

// True when every byte was written; false (errno set) otherwise.
bool write_all(int fd, const char* data, std::size_t size);

}  // namespace recipe_loom

#endif
