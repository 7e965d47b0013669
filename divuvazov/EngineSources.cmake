# The engine's sources, for this folder's build and for the fuzz target's
# build of its own (divuvazov/fuzz/target, with clang): every source under
# src/ except the C interface and the exported main, which only
# zadozadavaza.so holds.
set(DIVUVAZOV_EXPORT_SOURCE_NAMES src/api/DivuvazovInterface.cpp src/api/CmdArgsParserMain.cpp)

# divuvazov_engine_sources(<out-var> <divuvazov-folder>)
function(divuvazov_engine_sources out folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/src/*.cpp)
  foreach(name IN LISTS DIVUVAZOV_EXPORT_SOURCE_NAMES)
    list(REMOVE_ITEM sources ${folder}/${name})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
