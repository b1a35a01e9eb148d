# Precompiles the GoogleTest headers into DIR, once (see zorvik_test_pch in Zorvik.cmake). A header
# already there is kept as it is: the compiler cache has hashed it into the objects built on it.
# Several builds may make it at once: each compiles to a file of its own and the first rename wins.
# -DDIR=<folder> -DCOMPILER=<c++> -DCLANG=ON|OFF -DFLAGS=<flags joined by |>
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" flags "${FLAGS}")
set(header ${DIR}/gtest-all.h)
if(CLANG)
  set(output ${header}.pch)
else()
  set(output ${header}.gch)
endif()
if(NOT EXISTS ${output})
  file(MAKE_DIRECTORY ${DIR})
  string(RANDOM LENGTH 12 token)
  if(NOT EXISTS ${header})
    file(WRITE ${header}.${token} "#include <gtest/gtest.h>\n#include <gmock/gmock.h>\n")
    file(RENAME ${header}.${token} ${header} NO_REPLACE RESULT ignored)
    file(REMOVE ${header}.${token})
  endif()
  # Compiled in the folder itself, so that nothing of the build's paths goes into it.
  execute_process(COMMAND ${COMPILER} ${flags} -x c++-header ${header} -o ${output}.${token}
    WORKING_DIRECTORY ${DIR} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE ${output}.${token})
    message(FATAL_ERROR "precompiling ${header} failed (${status})")
  endif()
  file(RENAME ${output}.${token} ${output} NO_REPLACE RESULT ignored)
  file(REMOVE ${output}.${token})
endif()
