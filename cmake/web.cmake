# The browser build (Debian's emscripten; `cmake --preset web`, set up by `scripts/setup --web`).
# Everything the native build finds through find_package comes here from Debian's header-only
# packages (nlohmann-json, CLI11, stb), googletest's sources, and SQLite's amalgamation from npm.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "cmake/web.cmake is for the emscripten toolchain (cmake --preset web)")
endif()

set(PUMPWORKS_WEB_DEPS ${PROJECT_SOURCE_DIR}/build/web-deps CACHE PATH
  "Where scripts/setup --web put the SQLite amalgamation")
if(NOT EXISTS ${PUMPWORKS_WEB_DEPS}/sqlite3/sqlite3.c)
  message(FATAL_ERROR "No ${PUMPWORKS_WEB_DEPS}/sqlite3/sqlite3.c: run scripts/setup --web first")
endif()

# libc++ 13 lacks <coroutine>, std::bit_cast and floating-point std::to_chars: web/compat fills
# them in (and includes the real header where there is one). It goes before the system headers.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/web/compat/include)

# Wasm exceptions: the engine's "an absent handle ends only that hook call" is a C++ exception,
# and the JS-based form is slower and loses a signalling NaN's bits on the way through JS.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)
# What runs in Node (the tests, the command line) sees the real file system and exits with its code.
set(PUMPWORKS_NODE_LINK_OPTIONS -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)
add_library(pumpworks_web_node_process OBJECT ${PROJECT_SOURCE_DIR}/web/node_process.cpp)
set(PUMPWORKS_NODE_LIBS pumpworks_web_node_process)

# Debian's header-only packages, without the rest of /usr/include (glibc's headers are not
# emscripten's): a folder of links to just these.
set(_sysinc ${PROJECT_BINARY_DIR}/web-sysinclude)
file(MAKE_DIRECTORY ${_sysinc})
foreach(dir nlohmann CLI stb)
  if(NOT EXISTS ${_sysinc}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${_sysinc}/${dir} SYMBOLIC)
  endif()
endforeach()
foreach(lib nlohmann_json CLI11)
  add_library(${lib}::${lib} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${_sysinc}
    INTERFACE_INCLUDE_DIRECTORIES ${_sysinc})
endforeach()
set(nlohmann_json_FOUND TRUE)
set(CLI11_FOUND TRUE)

# SQLite from its amalgamation: one thread, no extensions to load.
enable_language(C)
add_library(pumpworks_web_sqlite STATIC ${PUMPWORKS_WEB_DEPS}/sqlite3/sqlite3.c)
set_source_files_properties(${PUMPWORKS_WEB_DEPS}/sqlite3/sqlite3.c PROPERTIES LANGUAGE C)
target_compile_options(pumpworks_web_sqlite PRIVATE -w)
target_compile_definitions(pumpworks_web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0 SQLITE_OMIT_DEPRECATED SQLITE_OMIT_SHARED_CACHE)
target_include_directories(pumpworks_web_sqlite SYSTEM PUBLIC ${PUMPWORKS_WEB_DEPS}/sqlite3)
add_library(SQLite::SQLite3 ALIAS pumpworks_web_sqlite)
set(SQLite3_FOUND TRUE)

# GoogleTest from Debian's sources (googletest), built with the game for Node.
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main gmock gmock_main)
  target_compile_options(${t} PRIVATE -w)
  if(NOT TARGET GTest::${t})  # googletest's own CMake makes these names too
    add_library(GTest::${t} ALIAS ${t})
  endif()
endforeach()
set(GTest_FOUND TRUE)

# Node runs what CTest runs: its own fetch would try to fetch the wasm from an address.
find_program(PUMPWORKS_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PUMPWORKS_NODE};--no-experimental-fetch CACHE STRING "" FORCE)
