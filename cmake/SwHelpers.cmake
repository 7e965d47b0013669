# Shared build settings of every deliverable.

# The install tree: <prefix>/Workbay/...
set(SW_INSTALL_ROOT "Workbay")
set(SW_LOG_LIB_DIR "${SW_INSTALL_ROOT}/tools/log/lib")
set(SW_DIVUVAZOV_DIR "${SW_INSTALL_ROOT}/workbayplugins/tessel/divuvazov")
set(SW_TESSEL_BIN_DIR "${SW_INSTALL_ROOT}/workbayplugins/tessel/cmd/bin")

add_compile_options(-Wall -Wextra -Werror=format-security -Wformat=2)

if(SW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Code that ends up in a shared library keeps everything hidden except the
# symbols its version script exports.
function(sw_hidden_code target)
  target_compile_options(${target} PRIVATE
    -fvisibility=hidden -fvisibility-inlines-hidden -fno-gnu-unique)
endfunction()

# sw_shared_library(<target> <version-script>)
# A shared library that exports exactly what the version script lists,
# binds its own symbols to itself and leaves no symbol unresolved.
function(sw_shared_library target script)
  sw_hidden_code(${target})
  set_target_properties(${target} PROPERTIES PREFIX "" LINK_DEPENDS ${script})
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${script} -Wl,-Bsymbolic -Wl,--no-undefined)
endfunction()

# sw_gtest(<name> SOURCES ... LIBS ...)
function(sw_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
