#pragma once
// The local option files of the other options page: one-value files beside the program, the
// channel names ("sp.txt"), the RIP server address and the title settings ('$' list of the switch
// file under the data root). Texts are UTF-8, as their readers take them.
#include <string>
#include <vector>

namespace optionfiles {

constexpr const char* kSingleEeprom = "single_eeprom.txt";
constexpr const char* kPrintCache = "print_cache.txt";
constexpr const char* kContinuePrint = "bool_continue_print.txt";
constexpr const char* kContinueSpan = "continue_span.txt";
constexpr const char* kBoardCount = "board.txt";
constexpr const char* kPrinterTest = "m_printer_test.txt";
constexpr const char* kHotPrint = "m_hot_print.txt";
constexpr const char* kHotFolder = "hot_fold.txt";
constexpr const char* kChannelNames = "sp.txt";
constexpr const char* kRipAddress = "rip_ip_config.txt";
constexpr int kChannelCount = 8;
constexpr int kTitleEntries = 13;

// Replaces the file through a temporary file beside it, so a cut write never leaves a short
// file; false (old file kept) when it could not be written. Creates a missing parent folder.
bool ReplaceFile(const std::string& path, const std::string& bytes);

// The file beside the program.
std::string ExeFile(const char* name);
// The leading decimal integer of the file (0 when missing or not a number).
int ReadNumber(const char* name);
// The content when the file exists; nothing read leaves `exists` false.
std::string ReadRaw(const char* name, bool* exists = nullptr);

// Eight names; "SP1" to "SP8" when the file holds fewer than eight.
std::vector<std::string> ReadChannelNames();
// Each entry followed by '$', no line end.
std::string JoinEntries(const std::vector<std::string>& entries);
// The entries of the title settings file, in order (as many as it holds).
std::vector<std::string> ReadTitleEntries();
std::string TitleSettingsPath();

// True when the text cannot be stored as one '$' entry ('$', CR or LF inside).
bool BreaksEntry(const std::string& text);

}  // namespace optionfiles
