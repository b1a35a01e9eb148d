#pragma once
// The board message definitions the simulator shares with the program (built-in resources).
#include <memory>

class Decode;

// A codec loaded from the built-in definitions; null when they are missing or do not load.
std::unique_ptr<Decode> LoadBoardDefinitions();
