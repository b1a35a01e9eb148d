#pragma once
// Paths of this build: the source folder and the programs built beside the tests. Each macro is set
// on a binary's compile line only when the binary has the path (cmake/Zorvik.cmake, zorvik_paths),
// so `#ifdef BOARDSIM_PROGRAM` still asks whether the program is built. The macro stands for a call
// whose definition is generated with the binary: the test objects themselves hold no path of the
// clone, and the compiler cache serves them to any clone of the same sources.
const char* zorvik_path_ZORVIK_SOURCE_DIR();
const char* zorvik_path_ZORVIK_PROGRAM();
const char* zorvik_path_ZORVIK_PATH();
const char* zorvik_path_BRENVO_PATH();
const char* zorvik_path_BOARDSIM_PROGRAM();
const char* zorvik_path_RIPSEND_PROGRAM();
