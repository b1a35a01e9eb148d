# Shared build helpers: one static library per folder, one test binary per test folder.

function(zorvik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZORVIK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      # GCC 12 reports false -Wrestrict hits inside std::string at -O2 (GCC bug 105329): keep them
      # visible, but not fatal.
      target_compile_options(${target} PRIVATE -Wno-error=restrict)
    endif()
  endif()
endfunction()

# Unity builds: each library and test binary is compiled in batches of its .cpp files, one compiler
# run per batch, so the heavy headers (Qt, GoogleTest, the standard library) are parsed once per
# batch instead of once per file. The files of a target share translation units: two files of a
# target must not define the same name at file scope (a static helper, a type or function in an
# anonymous namespace), nor leave a using-directive or a macro that changes the next file. A clash
# shows as an error in <build>/<folder>/CMakeFiles/<target>.dir/Unity/unity_<n>.cpp (the
# file lists its batch); rename one of the two names, or list the file in cmake/unity-skip.txt,
# which compiles it on its own. -DZORVIK_UNITY=OFF compiles every file on its own (that also checks
# that each file includes what it uses); -DZORVIK_UNITY_BATCH=0 puts each target in one batch, which
# shows every clash in the tree at once, whatever batches the files fall into later.
option(ZORVIK_UNITY "Compile libraries and tests in batches of files (unity builds)" ON)
set(ZORVIK_UNITY_BATCH 8 CACHE STRING "Files per unity batch (0: the whole target)")
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/unity-skip.txt _zorvik_unity_skip REGEX "^[^#]")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/unity-skip.txt)
set(ZORVIK_UNITY_SKIP ${_zorvik_unity_skip} CACHE INTERNAL "")

# zorvik_unity(<target> [ROOT <folder>] [BATCH <files>])
# Batches the target's .cpp files below ROOT (the source tree; the build tree for generated files),
# once the whole tree is configured, so that sources a folder adds to the target later are batched
# too. The batches are our own files, not CMake's UNITY_BUILD: that includes each source by its
# absolute path, so no two clones compile the same text and the compiler cache must preprocess every
# batch to find it. Ours name each source by its path below ROOT, which is on the include path.
function(zorvik_unity target)
  if(NOT ZORVIK_UNITY)
    return()
  endif()
  cmake_parse_arguments(A "" "ROOT;BATCH" "" ${ARGN})
  set(root ${PROJECT_SOURCE_DIR})
  if(A_ROOT)
    set(root ${A_ROOT})
  endif()
  set(size ${ZORVIK_UNITY_BATCH})
  if(A_BATCH)
    set(size ${A_BATCH})
  endif()
  get_property(targets GLOBAL PROPERTY ZORVIK_UNITY_TARGETS)
  if(NOT targets)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zorvik_unity_all)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZORVIK_UNITY_TARGETS "${target}|${root}|${size}")
endfunction()

function(zorvik_unity_all)
  get_property(targets GLOBAL PROPERTY ZORVIK_UNITY_TARGETS)
  foreach(entry ${targets})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 target)
    list(GET parts 1 root)
    list(GET parts 2 size)
    zorvik_unity_batches(${target} ${root} ${size})
  endforeach()
endfunction()

function(zorvik_unity_batches target root size)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(members "")
  foreach(src ${srcs})
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${target_dir} NORMALIZE OUTPUT_VARIABLE abs)
    cmake_path(IS_PREFIX root "${abs}" NORMALIZE in_tree)
    # A build folder inside the clone is not source; a file may ask to be compiled on its own.
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${abs}" NORMALIZE in_build)
    get_source_file_property(alone ${abs} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(NOT in_tree OR NOT abs MATCHES "\\.cpp$" OR alone OR (in_build AND NOT root STREQUAL PROJECT_BINARY_DIR))
      continue()
    endif()
    cmake_path(RELATIVE_PATH abs BASE_DIRECTORY ${root} OUTPUT_VARIABLE rel)
    if(NOT rel IN_LIST ZORVIK_UNITY_SKIP)
      list(APPEND members ${rel})
    endif()
  endforeach()
  list(LENGTH members count)
  if(count LESS 2)
    return()
  endif()
  if(size LESS 1)
    set(size ${count})
  endif()
  set(i 0)
  foreach(rel ${members})
    math(EXPR index "${i} / ${size}")
    string(APPEND text_${index} "#include \"${rel}\"\n")
    set_source_files_properties(${root}/${rel} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR i "${i} + 1")
  endforeach()
  set(batches "")
  foreach(b RANGE ${index})
    # Written only when the list changes, so a new configure rebuilds nothing.
    set(file ${binary_dir}/CMakeFiles/${target}.dir/Unity/unity_${b}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "/* generated: ${target}, batch ${b} */\n${text_${b}}" @ONLY)
    list(APPEND batches ${file})
  endforeach()
  target_sources(${target} PRIVATE ${batches})
  target_include_directories(${target} PRIVATE ${root})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # gcc takes every file a batch includes for a header and warns when a class there derives from
    # one in an anonymous namespace (each test fixture does): true of headers only.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# zorvik_add_child_folders()
# Adds every folder right below the calling one that has a CMakeLists.txt, in name order (a macro,
# so the folders see the caller's variables).
macro(zorvik_add_child_folders)
  file(GLOB _zorvik_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _zorvik_children)
  foreach(_zorvik_child ${_zorvik_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_zorvik_child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_zorvik_child}/CMakeLists.txt)
      add_subdirectory(${_zorvik_child})
    endif()
  endforeach()
endmacro()

# zorvik_library(<name> [DEPS libs...])
# Every .cpp below the calling folder (but not in a nested folder that has its own CMakeLists.txt)
# goes into the static library <name>. Includes are rooted at the project folder:
#   #include "common/StopWatch.h"
function(zorvik_library name)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES" ${ARGN})
  if(A_SOURCES)
    set(srcs ${A_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  target_compile_options(${name} PRIVATE ${ZORVIK_LIBRARY_OPTIONS})
  if(name IN_LIST ZORVIK_COMPUTE_LIBRARIES)
    target_compile_options(${name} PRIVATE ${ZORVIK_COMPUTE_OPTIONS})
  endif()
  zorvik_warnings(${name})
  zorvik_unity(${name})
endfunction()

# zorvik_paths(<target> <NAME> <path> [<NAME> <path>...])
# Gives <target>'s code the macro NAME for a path of this build (a source folder, a built program),
# without the path on any compile line: NAME stands for a call that returns it, declared in
# tests/BuildPaths.h and defined in one small generated file of the target. So the test objects hold
# no path of the clone they were built in, and the compiler cache serves them to another clone.
function(zorvik_paths target)
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name value)
    zorvik_path_macros(${target} ${name})
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_path_${name}.cpp)
    file(GENERATE OUTPUT ${file} CONTENT
      "// Generated by cmake/Zorvik.cmake (zorvik_paths).\nconst char* zorvik_path_${name}() { return \"${value}\"; }\n")
    target_sources(${target} PRIVATE ${file})
    # Not in a unity batch: the batch would hold the path.
    set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON GENERATED ON)
  endwhile()
endfunction()

# zorvik_path_macros(<target> <NAME>...)
# Only the macros: for a library whose binaries define the paths (zorvik_paths).
function(zorvik_path_macros target)
  foreach(name ${ARGN})
    target_compile_definitions(${target} PRIVATE "${name}=zorvik_path_${name}()")
  endforeach()
endfunction()

# zorvik_test_pch(<target> <compute>)
# The GoogleTest headers, precompiled once per compiler and set of flags into a folder outside the
# build (ZORVIK_PCH_DIR/<hash of them>) and kept there. Every test binary of every build and clone
# with those flags then includes the same file, which the compiler cache hashes, so their objects
# still come from the cache in another clone or run; a header CMake precompiles per target lives in
# the build folder, holds its path, and is different in each clone. Without it each unity batch of
# a sanitizer build parses them again (about 4 of a small batch's 5 s). The flags are the test
# code's own, in their order (the compiler refuses a header precompiled with others: clang fails, gcc
# warns with -Winvalid-pch). The test code is compiled with -fPIC throughout (Qt asks it of the
# binaries that link it), so one header serves all; <compute> adds ZORVIK_COMPUTE_OPTIONS.
function(zorvik_test_pch target compute)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}")
  list(APPEND flags ${ZORVIK_COMPILE_OPTIONS} ${ZORVIK_SANITIZE_OPTIONS} ${ZORVIK_TEST_OPTIONS})
  if(compute)
    list(APPEND flags ${ZORVIK_COMPUTE_OPTIONS})
  endif()
  list(APPEND flags -fPIC -DGTEST_HAS_PTHREAD=1 ${CMAKE_CXX20_STANDARD_COMPILE_OPTION})
  set(clang OFF)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(clang ON)
    # Template instances made once in the header; no time stamp in it, which the cache requires.
    list(APPEND flags -fpch-instantiate-templates -Xclang -fno-pch-timestamp)
  endif()
  # A new compiler or GoogleTest makes a new folder.
  file(REAL_PATH ${CMAKE_CXX_COMPILER} compiler)
  file(TIMESTAMP ${compiler} compiler_time "%s" UTC)
  find_file(_zorvik_gtest_h gtest/gtest.h PATHS ${GTEST_INCLUDE_DIRS} /usr/include REQUIRED)
  find_file(_zorvik_gmock_h gmock/gmock.h PATHS ${GTEST_INCLUDE_DIRS} /usr/include REQUIRED)
  file(TIMESTAMP ${_zorvik_gtest_h} gtest_time "%s" UTC)
  file(TIMESTAMP ${_zorvik_gmock_h} gmock_time "%s" UTC)
  string(SHA1 key "${compiler};${compiler_time};${CMAKE_CXX_COMPILER_VERSION};${gtest_time};${gmock_time};${flags}")
  string(SUBSTRING ${key} 0 16 key)
  set(dir ${ZORVIK_PCH_DIR}/${key})
  if(NOT TARGET zorvik_pch_${key})
    list(JOIN flags "|" joined)
    # Runs in every build (a look whether the file is there), so that a folder removed since is
    # made again; the binaries are only ordered after it, not rebuilt.
    add_custom_target(zorvik_pch_${key}
      COMMAND ${CMAKE_COMMAND} -DDIR=${dir} -DCOMPILER=${CMAKE_CXX_COMPILER} -DCLANG=${clang}
        -DFLAGS=${joined} -P ${PROJECT_SOURCE_DIR}/cmake/BuildPch.cmake
      COMMENT "Precompiled GoogleTest headers: ${dir}" VERBATIM)
  endif()
  add_dependencies(${target} zorvik_pch_${key})
  target_compile_options(${target} PRIVATE -fPIC -Winvalid-pch)
  if(clang)
    target_compile_options(${target} PRIVATE -include-pch ${dir}/gtest-all.h.pch)
  else()
    # gcc takes gtest-all.h.gch beside the header it is told to include.
    target_compile_options(${target} PRIVATE -include ${dir}/gtest-all.h)
  endif()
endfunction()

# zorvik_whole_suite(<binary> <kind> <shards> <realtime cases> <extra properties>)
# The suite as <binary>_<kind>[_<i>] ctest tests of label unit, each one process of many cases
# (GoogleTest's own sharding), writing GoogleTest's XML report to <build>/gtest-results/<binary>/
# (scripts/test reads there the skipped cases and the binary they are in). The realtime cases run one to a process with the labels unit and
# realtime, as the discovered cases of other builds do.
function(zorvik_whole_suite binary kind shards realtime props)
  set(filter "")
  if(realtime)
    list(JOIN realtime ":" joined)
    set(filter "--gtest_filter=-${joined}")
  endif()
  if(NOT shards OR shards LESS 2)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE ${last})
    set(test ${binary}_${kind})
    if(shards GREATER 1)
      set(test ${binary}_${kind}_${shard})
    endif()
    add_test(NAME ${test} COMMAND ${binary} --gtest_brief=1 ${filter}
      --gtest_output=xml:${PROJECT_BINARY_DIR}/gtest-results/${binary}/${test}.xml)
    # Long suites start first: with no timings yet ctest goes by COST.
    set_tests_properties(${test} PROPERTIES LABELS unit TIMEOUT 1200 COST ${shards}00
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}" ${props})
  endforeach()
  foreach(case ${realtime})
    add_test(NAME ${case} COMMAND ${binary} --gtest_filter=${case}
      --gtest_output=xml:${PROJECT_BINARY_DIR}/gtest-results/${binary}/${case}.xml)
    set_tests_properties(${case} PROPERTIES LABELS "unit;realtime" TIMEOUT 600 ${props})
  endforeach()
endfunction()

# zorvik_test(<name> [LIBS libs...] [LABEL unit|integration|gui] [LOCK resource] [TSAN]
#             [TSAN_SHARDS n] [TSAN_SKIP Suite.Case...] [TSAN_ONLY Suite.Case...]
#             [TSAN_SOURCES files...] [TSAN_WAITS] [REALTIME Suite.Case...])
# Builds every .cpp of the calling tests/ folder into test_<name> and registers each test case
# with ctest under the label. TSAN marks a thread-heavy suite that CI also runs under
# ThreadSanitizer: in a build with ZORVIK_SANITIZE=thread the whole binary is one more ctest test,
# test_<name>_tsan with the label tsan (ctest -L tsan). TSAN_SHARDS splits a long suite into n
# processes (test_<name>_tsan_<i>, GoogleTest's own sharding), each still many cases long. TSAN_SKIP
# names cases (GoogleTest patterns) the TSan run leaves out: those that compute on one thread, and
# sweeps of many inputs through threads that another case of the suite runs under ThreadSanitizer
# (they still run in the other builds). TSAN_ONLY names the only cases it runs, for a suite whose
# code starts no thread of its own: the cases that call it from several threads. TSAN_SOURCES
# names the only files (of the folder) a ThreadSanitizer build compiles into it: those that hold
# the cases it runs there, and their helpers. TSAN_WAITS marks a suite that under ThreadSanitizer
# mostly waits (on timers and simulated boards): the other suites run one to a core, it beside
# them. The target tests_<label> (tests_unit, tests_tsan, ...) builds the binaries of one label
# and nothing else. REALTIME names the cases
# (Suite.Case, as ctest lists them) whose point is real time (a link's time-out, a pace):
# they get the label realtime besides their own (ctest -L realtime, -LE realtime).
# In a build with AddressSanitizer a unit suite runs whole as well (test_<name>_asan, label unit):
# an instrumented binary takes seconds to start, longer than most cases take to run, so one process
# per case spent most of the stage starting processes. ASAN_SHARDS splits a long suite as
# TSAN_SHARDS does; its realtime cases still run one to a process, after the others.
function(zorvik_test name)
  cmake_parse_arguments(A "TSAN;TSAN_WAITS" "LABEL;LOCK;TSAN_SHARDS;ASAN_SHARDS"
    "LIBS;REALTIME;TSAN_SKIP;TSAN_ONLY;TSAN_SOURCES" ${ARGN})
  if(NOT A_LABEL)
    set(A_LABEL unit)
  endif()
  if(A_TSAN_SOURCES AND ZORVIK_SANITIZE MATCHES "thread")
    list(TRANSFORM A_TSAN_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE srcs)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT srcs)
    # A test folder whose first sources are still being written must not break the whole tree.
    message(STATUS "test_${name}: no sources yet, skipped")
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main pthread)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  zorvik_paths(test_${name} ZORVIK_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
  set(compute OFF)
  if(name IN_LIST ZORVIK_COMPUTE_TESTS)
    set(compute ON)
    target_compile_options(test_${name} PRIVATE ${ZORVIK_COMPUTE_OPTIONS})
  endif()
  if(ZORVIK_TEST_PCH)
    # Only for the clang sanitizer build (scripts/test): the main build compiles each test file on
    # its own, so it still checks the file's includes (and gcc 12 reports false -Warray-bounds hits
    # in std::string when the headers come precompiled); gcc's TSan build compiled no faster so.
    zorvik_test_pch(test_${name} ${compute})
  endif()
  zorvik_warnings(test_${name})
  zorvik_unity(test_${name})
  # Tests that share something outside the process (LOCK name) never run at the same time; every
  # integration test puts a veth end in the root namespace where adapter searches see the others.
  if(NOT A_LOCK AND A_LABEL STREQUAL "integration")
    set(A_LOCK board_segment)
  endif()
  set(lock_props)
  if(A_LOCK)
    set(lock_props RESOURCE_LOCK ${A_LOCK})
  endif()
  if(ZORVIK_SANITIZE MATCHES "address" AND A_LABEL STREQUAL "unit")
    zorvik_whole_suite(test_${name} asan "${A_ASAN_SHARDS}" "${A_REALTIME}" "${lock_props}")
  else()
    gtest_discover_tests(test_${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${A_LABEL} TIMEOUT 600 ${lock_props})
  endif()
  if(A_REALTIME AND NOT (ZORVIK_SANITIZE MATCHES "address" AND A_LABEL STREQUAL "unit"))
    # Read by ctest after the discovered cases (the include files go in order).
    set(realtime_text "")
    foreach(case ${A_REALTIME})
      string(APPEND realtime_text "set_tests_properties([==[${case}]==] PROPERTIES LABELS \"${A_LABEL};realtime\")\n")
    endforeach()
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_realtime.cmake "${realtime_text}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_realtime.cmake)
  endif()
  set(labels ${A_LABEL})
  if(A_TSAN)
    list(APPEND labels tsan)
    if(ZORVIK_SANITIZE MATCHES "thread")
      # The suite runs whole, in one process: races between its cases (a thread outliving its case)
      # show, and ThreadSanitizer's own helper thread, started at the first thread, is there for
      # the cases that count threads, as in any longer run. ctest runs the suites side by side.
      set(tsan_args --gtest_brief=1)
      if(A_TSAN_ONLY)
        list(JOIN A_TSAN_ONLY ":" only)
        list(APPEND tsan_args "--gtest_filter=${only}")
      elseif(A_TSAN_SKIP)
        list(JOIN A_TSAN_SKIP ":" skipped)
        list(APPEND tsan_args "--gtest_filter=-${skipped}")
      endif()
      # scripts/test runs the TSan suites at two slots to a core: a suite takes both, one that
      # mostly waits one; those start first, as the longest of them is among the longest suites.
      if(A_TSAN_WAITS)
        set(tsan_props PROCESSORS 1 COST 2000)
      else()
        set(tsan_props PROCESSORS 2)
      endif()
      if(A_TSAN_SHARDS GREATER 1)
        # The shards of a long suite start first: with no timings yet ctest goes by COST.
        math(EXPR last_shard "${A_TSAN_SHARDS} - 1")
        foreach(shard RANGE ${last_shard})
          add_test(NAME test_${name}_tsan_${shard} COMMAND test_${name} ${tsan_args})
          set_tests_properties(test_${name}_tsan_${shard} PROPERTIES LABELS tsan TIMEOUT 1200 COST 1000
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${A_TSAN_SHARDS};GTEST_SHARD_INDEX=${shard}" ${lock_props} ${tsan_props})
        endforeach()
      else()
        add_test(NAME test_${name}_tsan COMMAND test_${name} ${tsan_args})
        set_tests_properties(test_${name}_tsan PROPERTIES LABELS tsan TIMEOUT 1200 ${lock_props} ${tsan_props})
      endif()
    endif()
  endif()
  foreach(label ${labels})
    set_property(GLOBAL APPEND PROPERTY ZORVIK_TESTS_${label} test_${name})
    set_property(GLOBAL APPEND PROPERTY ZORVIK_TEST_LABELS ${label})
  endforeach()
endfunction()

# Called once after all tests are added: the targets tests_<label>, each building only the test
# binaries of that label, so a CI stage builds no more than it runs. With ZORVIK_UNIT_TESTS_IN_ALL
# off, the default build leaves out the binaries that only unit tests run (CI's gcc tree: the unit
# tests run in the ASan+UBSan tree, and the few that tree skips are built when they are needed);
# ctest then lists each of them as test_<name>_NOT_BUILT.
option(ZORVIK_UNIT_TESTS_IN_ALL "Build the unit-only test binaries by default" ON)
function(zorvik_finish_tests)
  get_property(labels GLOBAL PROPERTY ZORVIK_TEST_LABELS)
  list(APPEND labels unit integration gui tsan)
  list(REMOVE_DUPLICATES labels)
  set(other_runs "")
  foreach(label ${labels})
    get_property(targets GLOBAL PROPERTY ZORVIK_TESTS_${label})
    add_custom_target(tests_${label})
    if(targets)
      add_dependencies(tests_${label} ${targets})
    endif()
    if(NOT label STREQUAL "unit" AND NOT label STREQUAL "tsan")
      list(APPEND other_runs ${targets})
    endif()
  endforeach()
  if(NOT ZORVIK_UNIT_TESTS_IN_ALL)
    get_property(unit GLOBAL PROPERTY ZORVIK_TESTS_unit)
    foreach(target ${unit})
      if(NOT target IN_LIST other_runs)
        set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
    endforeach()
  endif()
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)
