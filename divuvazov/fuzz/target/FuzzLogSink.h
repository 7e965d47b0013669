#ifndef DIVUVAZOV_FUZZ_FUZZLOGSINK_H
#define DIVUVAZOV_FUZZ_FUZZLOGSINK_H

namespace FuzzLogSink {
// Forgets the lines counted so far.
void Clear();
// ERROR and CRITICAL lines since the last Clear().
int ErrorLines();
}  // namespace FuzzLogSink

#endif
