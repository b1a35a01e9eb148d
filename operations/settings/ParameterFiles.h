#pragma once
// Parameter files: the whole parameter image of "EEPROM设置" (9728 bytes) saved as ".bin" (all
// settings and the cleaning procedures) or ".cin" (loaded back for the cleaning procedures only,
// by CleanConfig), and the ".bin" import. The dialogs go through the file dialog service.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class Decode;
struct _Message;

namespace paramfiles {

constexpr int32_t kImageSize = 9728;
// A ".bin" import keeps the image's own bytes 899..1099 (the stored point type, the head voltage
// codes); the values decoded from the file follow the file there too.
constexpr int32_t kKeptFrom = 899;
constexpr int32_t kKeptTo = 1099;

constexpr const char16_t* kBinFilterText = u"bin files(*.bin)";
constexpr const char16_t* kCinFilterText = u"cin files(*.cin)";

constexpr const char* kBadLengthZh = "参数文件长度不对,未导入!";
constexpr const char* kBadLengthEn = "The parameter file does not have the length of a parameter image; nothing was imported!";
constexpr const char* kUnreadableZh = "参数文件无法读取,未导入!";
constexpr const char* kUnreadableEn = "The parameter file cannot be read; nothing was imported!";
constexpr const char* kExportFailedZh = "参数文件无法写入,未导出!";
constexpr const char* kExportFailedEn = "The parameter file cannot be written; nothing was exported!";

// Chinese text, English text.
using ShowMessageFn = std::function<void(const std::string&, const std::string&)>;

// Set while the export or the ".bin" import dialog is open (the shell's repaint hook leaves the
// controls alone meanwhile).
bool IsFileDialogOpen();

// ".bin", ".cin" or ".oin" appended when the filter text names it and the name lacks it.
std::string ApplyExtensionRule(std::string name, const std::u16string& filterText);

// The save dialog proposing the time stamp with the filter's extension, then the image written
// to the chosen path (the rule applied again). False on Cancel or when nothing was written; a
// chosen file that was not written is told (kExportFailedZh/En).
bool SaveParameterFile(Decode& codec, _Message* settings, const std::u16string& filterText,
                       const ShowMessageFn& showMessage = {});
// The export of the menu and the cleaning-file save: SaveParameterFile with the dialog flag set.
bool ExportParameters(Decode& codec, _Message* settings, const std::u16string& filterText,
                      const ShowMessageFn& showMessage = {});

// The open dialog, then the file into the image: bytes 0..898 and from 1100 copied, every value
// decoded from the file. 0 when loaded; -1 on Cancel, a name without ".bin" (no message), or a
// file that is unreadable or not 9728 bytes long (a message, nothing changed).
int LoadBinParameterFile(Decode& codec, _Message* settings, const ShowMessageFn& showMessage);
// The same body on an already chosen path.
int LoadBinParameterPath(Decode& codec, _Message* settings, const std::string& path, const ShowMessageFn& showMessage);

}  // namespace paramfiles
