# The two header inputs of the preprocessor's benchmarks, written to the
# current folder: headers_c.c (the C library's and the x86 intrinsics'
# headers) and headers_cpp.cpp (libstdc++'s containers, strings,
# algorithms and streams). Sourced by run_bench.sh and alloc_sites.sh.
write_header_inputs() {
  printf '#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n#include <pthread.h>\n#include <math.h>\n#include <errno.h>\n#include <immintrin.h>\nint main(void) { return 0; }\n' > headers_c.c
  printf '#include <vector>\n#include <map>\n#include <string>\n#include <algorithm>\n#include <iostream>\nint main() { return 0; }\n' > headers_cpp.cpp
}
