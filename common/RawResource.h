#pragma once
// Copies of the built-in resources (embedded with zorvik_resources, see cmake/Resources.cmake).

#include <memory>
#include <string_view>

// A copy of the resource with the id (its path below resources/, or its numeric alias such as
// 219); length is set to its size. Null, with length unchanged, when the resource is missing or
// empty. With unscramble the copy is unscrambled with the built-in resource key; without it the
// bytes come back exactly as stored.
std::unique_ptr<unsigned char[]> LoadRawResource(int id, int& length, bool unscramble);
std::unique_ptr<unsigned char[]> LoadRawResource(std::string_view id, int& length, bool unscramble);
