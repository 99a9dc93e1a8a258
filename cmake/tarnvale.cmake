# The standard headers most library files include, with toml++, are parsed once by the core
# library and the precompiled result is reused by every library above it (all of them compile
# with the same options), instead of being parsed again in each of their files.
set(TARNVALE_LIBRARY_PCH_HEADERS
  <algorithm> <array> <cmath> <cstdint> <cstring> <exception> <filesystem> <fstream> <functional>
  <map> <memory> <mutex> <optional> <set> <stdexcept> <string> <string_view> <unordered_map>
  <utility> <vector> <toml++/toml.h>)
function(tarnvale_library_precompiled_headers name)
  if(name STREQUAL "tarnvale_core")
    target_precompile_headers(${name} PRIVATE ${TARNVALE_LIBRARY_PCH_HEADERS})
  else()
    target_precompile_headers(${name} REUSE_FROM tarnvale_core)
  endif()
endfunction()

# A subsystem's library holds every .cpp of its folder; new files join it without editing lists.
# A folder without sources yet becomes an interface library so that its users still link.
function(tarnvale_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    tarnvale_library_precompiled_headers(${name})
    # The sanitized build is the tests' build: its libraries compile in unity batches as the test
    # files do, which halves their compile time (each file's parse of the shared headers is done once
    # per batch instead of once per file).
    if(TARNVALE_SANITIZE)
      tarnvale_unity_batches(${name} ${sources})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Test code is built for a quick compile: -O0 with line tables only (the sanitizers keep every
# check at -O0) instead of the build type's -O2 with full debug information.
function(tarnvale_test_compile_options target)
  target_compile_options(${target} PRIVATE -O0 -g1)
endfunction()

# Test files of one program are compiled together in small unity batches. A file joins the batch
# picked by a hash of its name, and the number of batches only changes when a folder's file count
# crosses a power of two, so adding a test file leaves the other files' batches as they were.
# Files of one folder share a batch, so their file-local helpers (anonymous namespaces, statics,
# macros) need names of their own within the folder; a file that cannot be merged (system headers
# that define common words as macros) sets SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.
set(TARNVALE_TEST_BATCH 12 CACHE STRING "Test files per unity batch (on average at most; 0 turns unity batches off)")

# Puts SOURCES of TARGET into unity batches of about TARNVALE_TEST_BATCH files each.
function(tarnvale_unity_batches target)
  set(sources ${ARGN})
  if(TARNVALE_TEST_BATCH GREATER 0)
    list(LENGTH sources count)
    math(EXPR wanted "(${count} + ${TARNVALE_TEST_BATCH} - 1) / ${TARNVALE_TEST_BATCH}")
    set(batches 1)
    while(batches LESS wanted)
      math(EXPR batches "${batches} * 2")
    endwhile()
    foreach(source IN LISTS sources)
      get_filename_component(stem ${source} NAME_WE)
      string(MD5 digest ${stem})
      string(SUBSTRING ${digest} 0 6 head)
      math(EXPR batch "0x${head} % ${batches}")
      set_property(SOURCE ${source} PROPERTY UNITY_GROUP batch${batch})
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  endif()
endfunction()

# One GoogleTest program per subsystem folder of tests/, run under CTest. SLOW marks a program whose
# tests each take seconds (they start the real program), APART names GoogleTest filters of tests
# that run in entries of their own, APART_TIMEOUT those entries' time limit in seconds (300 unless
# given): see tarnvale_test_shards.
function(tarnvale_tests name)
  cmake_parse_arguments(ARG "SLOW" "APART_TIMEOUT;SHARD_SIZE" "DEPS;APART" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tarnvale_test_support GTest::gtest GTest::gtest_main)
  tarnvale_test_compile_options(${name})
  # GoogleTest and the common standard headers are parsed once, by the tests' header target.
  target_precompile_headers(${name} REUSE_FROM tarnvale_test_header)
  tarnvale_unity_batches(${name} ${sources})
  if(NOT ARG_APART_TIMEOUT)
    set(ARG_APART_TIMEOUT 300)
  endif()
  tarnvale_test_shards(${name} "${sources}" "${ARG_SLOW}" "${ARG_APART}" ${ARG_APART_TIMEOUT}
    ${ARG_SHARD_SIZE})
endfunction()

# A test program runs as a few CTest entries, each running one GoogleTest shard of its tests (every
# K-th test), instead of one process per test: each process pays the sanitizers' start-up and the
# GPU driver's loading, which cost more than most tests. A program gets one shard per
# TARNVALE_TESTS_PER_SHARD of its tests, so that two cores and eight alike stay busy to the end of
# the run. The tests are counted in the sources when CMake runs (a parameterised test counts once);
# a stale count only changes how the tests are spread, never which run. Every entry runs once, and
# GoogleTest names each failed test of a shard in its output.
# A slow program's shards are a quarter of the size and start first (CTest's cost, until it has
# timed a run of its own), so that a run does not end with one of them running alone. Tests named
# APART leave the shards for entries of their own, one for each filter, named after it
# ("app_tests/PlayThrough.Options" for "PlayThrough.Options*"), with a time limit of
# `apart_timeout` seconds, or the seconds after a filter's "=" ("StartupTest.Malformed*=600");
# they start before the shards. A shard's limit is 300 s.
# SHARD_SIZE sets a program's own number of tests a shard.
set(TARNVALE_TESTS_PER_SHARD 24 CACHE STRING "Tests of a test program run in one process (about)")

function(tarnvale_test_shards name sources slow apart apart_timeout)
  set(count 0)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} cases REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
    list(LENGTH cases found)
    math(EXPR count "${count} + ${found}")
  endforeach()
  set(size ${TARNVALE_TESTS_PER_SHARD})
  # A program whose tests draw through the GPU device or play sound in real time names a smaller
  # shard, so that a shard stays far below the time limit on a busy machine.
  if(ARGC GREATER 5 AND ARGV5)
    set(size ${ARGV5})
  endif()
  set(cost 0)
  if(slow)
    math(EXPR size "(${size} + 3) / 4")
    set(cost 100)
  endif()
  math(EXPR shards "(${count} + ${size} - 1) / ${size}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  set(filter "")
  if(apart)
    foreach(item IN LISTS apart)
      set(pattern ${item})
      set(limit ${apart_timeout})
      if(item MATCHES "^(.*)=([0-9]+)$")
        set(pattern ${CMAKE_MATCH_1})
        set(limit ${CMAKE_MATCH_2})
      endif()
      list(APPEND patterns_only ${pattern})
      string(REPLACE "*" "" entry ${pattern})
      add_test(NAME ${name}/${entry} COMMAND ${name} --gtest_brief=1 --gtest_filter=${pattern})
      math(EXPR first "${cost} + 100")
      set_tests_properties(${name}/${entry} PROPERTIES TIMEOUT ${limit} COST ${first})
    endforeach()
    list(JOIN patterns_only ":" patterns)
    set(filter --gtest_filter=-${patterns})
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(test ${name}/${index})
    add_test(NAME ${test} COMMAND ${name} --gtest_brief=1 ${filter})
    set_tests_properties(${test} PROPERTIES TIMEOUT 300 COST ${cost}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# Compiles a file into a target as a byte array: `extern const unsigned char SYMBOL[]` (a zero
# byte follows the contents) and `extern const std::size_t SYMBOLSize` in NAMESPACE, regenerated
# whenever the file changes.
function(tarnvale_embed target file namespace symbol)
  get_filename_component(base ${file} NAME)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${base}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${output} -DNAMESPACE=${namespace} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
    COMMENT "Embedding ${base}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
