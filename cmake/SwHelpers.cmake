# Shared build settings of every deliverable.
set(SW_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# The install tree: <prefix>/Workbay/... Every relative path of it is named
# here once; cmake/InstallLayout.h.in and cmake/install_layout.sh.in give the
# same names to the code, the tests and the scripts.
set(SW_INSTALL_ROOT "Workbay")
# Under the install root.
set(SW_LAYOUT_PLUGINS "workbayplugins")
set(SW_LAYOUT_TOOL "${SW_LAYOUT_PLUGINS}/tessel")
set(SW_LAYOUT_LOG_LIB_DIR "tools/log/lib")
set(SW_LAYOUT_LOG_LIB "${SW_LAYOUT_LOG_LIB_DIR}/liblog.so")
set(SW_LAYOUT_ZUL_ENV_LIB_DIR "tools/zul_env/lib")
set(SW_LAYOUT_STANDIN_TOOLS "tools")
set(SW_LAYOUT_SEATSWAP "${SW_LAYOUT_STANDIN_TOOLS}/seatswap")
set(SW_LAYOUT_RUNTIME_LOG_DIR "config/log/runtime_log")
set(SW_LAYOUT_RECIPE_LOOM_TOOL "${SW_LAYOUT_PLUGINS}/tools/cmd")
# Under the tool folder (and, for divuvazov's files, under a work folder).
set(SW_LAYOUT_BIN_DIR "cmd/bin")
set(SW_LAYOUT_MACRO_SIEVE "${SW_LAYOUT_BIN_DIR}/macro_sieve")
set(SW_LAYOUT_RECIPE_LOOM "${SW_LAYOUT_BIN_DIR}/recipe_loom")
set(SW_LAYOUT_DIVUVAZOV "divuvazov")
set(SW_LAYOUT_DIVUVAZOV_LIB "${SW_LAYOUT_DIVUVAZOV}/lib/zadozadavaza.so")
set(SW_LAYOUT_DIVUVAZOV_LOG_CFG "${SW_LAYOUT_DIVUVAZOV}/conf/DivuvazovLogCfg.json")
# Under a folder that holds sealed data files (sw_install_unseal).
set(SW_LAYOUT_UNSEAL_LIB "config/unseal.so")
set(SW_LAYOUT_UNSEAL_KEY "nhpzwi/qsup/9424674649915.jbp.hwjldg")
set(SW_LAYOUT_UNSEAL_IV "config/766848.txt")

# The install destinations, relative to the prefix.
set(SW_LOG_LIB_DIR "${SW_INSTALL_ROOT}/${SW_LAYOUT_LOG_LIB_DIR}")
set(SW_TESSEL_DIR "${SW_INSTALL_ROOT}/${SW_LAYOUT_TOOL}")
set(SW_DIVUVAZOV_DIR "${SW_TESSEL_DIR}/${SW_LAYOUT_DIVUVAZOV}")
get_filename_component(SW_DIVUVAZOV_LIB_DIR "${SW_TESSEL_DIR}/${SW_LAYOUT_DIVUVAZOV_LIB}" DIRECTORY)
get_filename_component(SW_DIVUVAZOV_CONF_DIR "${SW_TESSEL_DIR}/${SW_LAYOUT_DIVUVAZOV_LOG_CFG}" DIRECTORY)
set(SW_TESSEL_BIN_DIR "${SW_TESSEL_DIR}/${SW_LAYOUT_BIN_DIR}")
set(SW_ZUL_ENV_LIB_DIR "${SW_INSTALL_ROOT}/${SW_LAYOUT_ZUL_ENV_LIB_DIR}")
set(SW_STANDIN_TOOLS_DIR "${SW_INSTALL_ROOT}/${SW_LAYOUT_STANDIN_TOOLS}")
set(SW_RUNTIME_LOG_DIR "${SW_INSTALL_ROOT}/${SW_LAYOUT_RUNTIME_LOG_DIR}")
set(SW_RECIPE_LOOM_TOOL_DIR "${SW_INSTALL_ROOT}/${SW_LAYOUT_RECIPE_LOOM_TOOL}")

# The generated layout: <build>/generated/InstallLayout.h for the code and
# the tests (target sw_install_layout), <build>/install_layout.sh for the
# scripts, which source it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/InstallLayout.h.in ${PROJECT_BINARY_DIR}/generated/InstallLayout.h @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/install_layout.sh.in ${PROJECT_BINARY_DIR}/install_layout.sh @ONLY)
set(SW_LAYOUT_SH ${PROJECT_BINARY_DIR}/install_layout.sh)
add_library(sw_install_layout INTERFACE)
target_include_directories(sw_install_layout INTERFACE ${PROJECT_BINARY_DIR}/generated)

add_compile_options(-Wall -Wextra -Werror=format-security -Wformat=2)

set(SW_SANITIZE_COMPILE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
set(SW_SANITIZE_LINK_FLAGS -fsanitize=address,undefined)
if(SW_SANITIZE)
  add_compile_options(${SW_SANITIZE_COMPILE_FLAGS} -fno-omit-frame-pointer)
  add_link_options(${SW_SANITIZE_LINK_FLAGS})
endif()

# sw_no_sanitize(<target>)
# Code that runs inside other programs (a preloaded library) or beside such a
# library (the probes it is preloaded into) cannot carry the sanitizer
# runtimes: the target drops the sanitizer flags even under SW_SANITIZE.
function(sw_no_sanitize target)
  foreach(prop COMPILE_OPTIONS LINK_OPTIONS)
    get_target_property(opts ${target} ${prop})
    if(opts)
      list(REMOVE_ITEM opts ${SW_SANITIZE_COMPILE_FLAGS} ${SW_SANITIZE_LINK_FLAGS})
      set_property(TARGET ${target} PROPERTY ${prop} ${opts})
    endif()
  endforeach()
endfunction()

# sw_preload_code(<target>)
# Code of a library that is preloaded into every program of a build: no
# sanitizers, no C++ runtime (no exceptions, RTTI or guarded statics), hidden
# symbols, and definitions of the C library's own names that fortified
# headers would otherwise turn into inline wrappers. A replaced function must
# still check the arguments that the C library declares non-null, so the
# compiler may not drop those checks.
function(sw_preload_code target)
  sw_no_sanitize(${target})
  sw_hidden_code(${target})
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics>
    -U_FORTIFY_SOURCE -fno-delete-null-pointer-checks -Wno-nonnull-compare)
endfunction()

# Code that ends up in a shared library keeps everything hidden except the
# symbols its version script exports.
function(sw_hidden_code target)
  target_compile_options(${target} PRIVATE
    -fvisibility=hidden $<$<COMPILE_LANGUAGE:CXX>:-fvisibility-inlines-hidden -fno-gnu-unique>)
endfunction()

# sw_shared_library(<target> <version-script>)
# A shared library that exports exactly what the version script lists,
# binds its own symbols to itself and leaves no symbol unresolved.
function(sw_shared_library target script)
  sw_hidden_code(${target})
  set_target_properties(${target} PROPERTIES PREFIX "" LINK_DEPENDS ${script} SW_VERSION_SCRIPT ${script})
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${script} -Wl,-Bsymbolic -Wl,--no-undefined)
endfunction()

# Every CTest entry carries one of these labels (ctest -L <label>):
#   unit         the code in-process, and checks of what the build made
#   e2e          built programs and libraries run or loaded as shipped
#   conformance  the preprocessor beside gcc -E over real headers
#   fuzz         fuzz runs and the replay of their inputs
set(SW_TEST_LABELS unit e2e conformance fuzz)

# sw_sanitizer_environment(<out-var> [NO_LEAK_CHECK])
# The environment of a test under the sanitizers: a fault stops the program
# with a stack trace; NO_LEAK_CHECK leaves out the leak check at exit.
function(sw_sanitizer_environment out)
  cmake_parse_arguments(E "NO_LEAK_CHECK" "" "" ${ARGN})
  set(leaks 1)
  if(E_NO_LEAK_CHECK)
    set(leaks 0)
  endif()
  set(${out} "ASAN_OPTIONS=detect_leaks=${leaks}:abort_on_error=1" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      PARENT_SCOPE)
endfunction()

function(_sw_check_label label)
  if(NOT label IN_LIST SW_TEST_LABELS)
    message(FATAL_ERROR "test label '${label}' is none of ${SW_TEST_LABELS}")
  endif()
endfunction()

# sw_test(<name> LABEL <label> COMMAND ... [NO_LEAK_CHECK] [ENVIRONMENT ...]
#         [PROPERTIES <property> <value> ...])
# A CTest entry that runs COMMAND with the sanitizer environment and the
# extra ENVIRONMENT entries. An entry that runs for many seconds gives its
# COST (about its seconds): without the timings of an earlier run, CTest
# starts the costly entries first, so that none of them is left to run
# alone at the end.
function(sw_test name)
  cmake_parse_arguments(T "NO_LEAK_CHECK" "LABEL" "COMMAND;ENVIRONMENT;PROPERTIES" ${ARGN})
  _sw_check_label("${T_LABEL}")
  set(leak_option)
  if(T_NO_LEAK_CHECK)
    set(leak_option NO_LEAK_CHECK)
  endif()
  sw_sanitizer_environment(env ${leak_option})
  list(APPEND env ${T_ENVIRONMENT})
  add_test(NAME ${name} COMMAND ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "${env}" ${T_PROPERTIES})
endfunction()

# sw_export_check(<name> <target>)
# A test that the shared library <target> (made by sw_shared_library)
# exports exactly the names that its version script lists.
function(sw_export_check name target)
  get_target_property(script ${target} SW_VERSION_SCRIPT)
  if(NOT script)
    message(FATAL_ERROR "sw_export_check: ${target} has no version script (sw_shared_library)")
  endif()
  sw_test(${name} LABEL unit COMMAND sh ${SW_CMAKE_DIR}/check_exports.sh $<TARGET_FILE:${target}> ${script})
endfunction()

# sw_test_code(<target> ...)
# Code that only the tests run (test programs, their support libraries,
# stand-ins and drivers) gets SW_TEST_CODE_FLAGS, not the optimisation of the
# code under test.
function(sw_test_code)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE ${SW_TEST_CODE_FLAGS})
  endforeach()
endfunction()

# GoogleTest's header, precompiled once for every test program: the test
# code of every program is compiled with the same options, so each of them
# reads the one precompiled header in place of the header's text.
function(_sw_gtest_pch)
  if(TARGET sw_gtest_pch)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/sw_gtest_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The unit that precompiles GoogleTest's header for the test programs.\n")
  endif()
  add_library(sw_gtest_pch OBJECT ${source})
  sw_test_code(sw_gtest_pch)
  # Code made as for the test programs, which are executables.
  set_target_properties(sw_gtest_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(sw_gtest_pch PRIVATE -fPIE)
  target_link_libraries(sw_gtest_pch PRIVATE GTest::gtest)
  target_precompile_headers(sw_gtest_pch PRIVATE <gtest/gtest.h>)
endfunction()

# sw_gtest(<name> SOURCES ... LIBS ... [LABEL <label>] [UNITY])
# A GoogleTest program whose every test is a CTest entry with the label
# (default unit) and the sanitizer environment. A parameterised case is
# named by its name generator, and CTest shows that name alone, never the
# printed value (for a struct, its bytes) of the parameter.
# UNITY: the sources are compiled eight at a time as one unit, which reads
# the headers they share once; their file-local names must not clash.
function(sw_gtest name)
  cmake_parse_arguments(T "UNITY" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  _sw_check_label("${T_LABEL}")
  add_executable(${name} ${T_SOURCES})
  sw_test_code(${name})
  _sw_gtest_pch()
  target_precompile_headers(${name} REUSE_FROM sw_gtest_pch)
  if(T_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A test fixture in a file's anonymous namespace is not the unit's own.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  sw_sanitizer_environment(env)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "${env}")
endfunction()

# sw_install_unseal(<folder>)
# Lays out the deciphering library for a program that reads the tool's
# sealed data files from <prefix>/<folder>: "config/unseal.so", and, made at
# install time by the seal command and kept when already there, the random
# key file "nhpzwi/qsup/9424674649915.jbp.hwjldg" and the IV text
# "config/766848.txt" (both mode 0600). No key is ever part of the sources.
function(sw_install_unseal folder)
  get_filename_component(_unseal_lib_dir "${SW_LAYOUT_UNSEAL_LIB}" DIRECTORY)
  install(FILES $<TARGET_FILE:unseal> DESTINATION ${folder}/${_unseal_lib_dir})
  install(CODE "
    set(_unseal_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}\")
    get_filename_component(_unseal_key_dir \"\${_unseal_dir}/${SW_LAYOUT_UNSEAL_KEY}\" DIRECTORY)
    get_filename_component(_unseal_iv_dir \"\${_unseal_dir}/${SW_LAYOUT_UNSEAL_IV}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${_unseal_key_dir}\" \"\${_unseal_iv_dir}\")
    execute_process(COMMAND \"$<TARGET_FILE:seal>\" --new-key
                            \"\${_unseal_dir}/${SW_LAYOUT_UNSEAL_KEY}\"
                            \"\${_unseal_dir}/${SW_LAYOUT_UNSEAL_IV}\"
                    RESULT_VARIABLE _unseal_rc)
    if(_unseal_rc)
      message(FATAL_ERROR \"seal --new-key failed under \${_unseal_dir}\")
    endif()")
endfunction()

# sw_libfuzzer_build(<target> <source-dir> <build-type> <binary-dir-var>)
# Builds the libFuzzer target project in <source-dir> (a CMake project of its
# own that takes SW_SOURCE_DIR, the top of the sources) with clang as part of
# this build. <binary-dir-var> receives the folder it is built in, or stays
# empty when this machine has no clang with libFuzzer's runtime (Debian:
# clang-14, libclang-rt-14-dev).
function(sw_libfuzzer_build target source_dir build_type out_var)
  set(${out_var} "" PARENT_SCOPE)
  find_program(SW_FUZZ_CLANGXX NAMES clang++-14 clang++)
  if(NOT SW_FUZZ_CLANGXX)
    return()
  endif()
  execute_process(COMMAND ${SW_FUZZ_CLANGXX} -print-runtime-dir
                  OUTPUT_VARIABLE runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  file(GLOB runtime "${runtime_dir}/libclang_rt.fuzzer*.a")
  if(NOT runtime)
    return()
  endif()
  include(ExternalProject)
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  if(cores GREATER 4)
    set(cores 4)
  endif()
  set(binary_dir ${CMAKE_CURRENT_BINARY_DIR}/clang)
  ExternalProject_Add(${target}
    SOURCE_DIR ${source_dir}
    BINARY_DIR ${binary_dir}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${SW_FUZZ_CLANGXX}
               -DCMAKE_BUILD_TYPE=${build_type}
               -DSW_SOURCE_DIR=${PROJECT_SOURCE_DIR}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${binary_dir} -j ${cores}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  set(${out_var} ${binary_dir} PARENT_SCOPE)
endfunction()
