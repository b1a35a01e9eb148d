#pragma once
// The two kinds of text every history record holds: its time stamp and GBK texts in fixed fields.
#include <cstddef>
#include <string>

// Width of the time field at the start of every record.
constexpr size_t kHistoryTimeSize = 20;

// Local time now (the clock in use) as "%Y-%m-%d %H:%M:%S": 19 characters, then zeros.
void PutHistoryTime(char (&field)[kHistoryTimeSize]);

// The UTF-8 text in GBK, zero-filled to the width. A text that does not fit before the closing
// zero is cut after its last whole character, so the field never ends inside a character.
void PutHistoryText(char* field, size_t width, const std::string& text);

// The GBK bytes of a field up to its first zero (all of it when there is none).
std::string HistoryTextBytes(const char* field, size_t width);
