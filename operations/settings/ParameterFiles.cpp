/*
 * Moves the parameter image between memory and a file the user picks. Export builds a name, asks
 * for the path, saves under the image's lock and then checks the result on disk. Import checks
 * name, readability and length before it takes that lock, so a refused file leaves the image
 * untouched. A counter shared by both directions tells other code that a dialog is in progress.
 */
#include "operations/settings/ParameterFiles.h"

#include <cstring>
#include <filesystem>
#include <mutex>

#include "codec/Decode.h"
#include "codec/Message.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/FileDialogs.h"

namespace paramfiles {

namespace {

std::atomic<int> dialogsOpen{0};

// Counts up for the lifetime of a scope, so every return path counts down again. Copying is
// deleted because a copy would count down without having counted up.
class DialogFlag {
public:
    DialogFlag() { ++dialogsOpen; }
    ~DialogFlag() { --dialogsOpen; }
    DialogFlag(const DialogFlag&) = delete;
    DialogFlag& operator=(const DialogFlag&) = delete;
};

// The filter text as the dialog takes it: the description and its pattern.
std::u16string DialogFilter(const std::u16string& filterText)
{
    // Takes the text between the parentheses: "bin files(*.bin)" gives "*.bin". Each part ends
    // with a null character, and without a pair of parentheses the pattern stays empty.
    std::u16string pattern;
    const size_t open = filterText.find(u'(');
    const size_t close = filterText.find(u')', open == std::u16string::npos ? 0 : open);
    if (open != std::u16string::npos && close != std::u16string::npos) pattern = filterText.substr(open + 1, close - open - 1);
    return filterText + u'\0' + pattern + u'\0';
}

}  // namespace

bool IsFileDialogOpen() { return dialogsOpen.load() > 0; }

std::string ApplyExtensionRule(std::string name, const std::u16string& filterText)
{
    for (const char* ext : {".bin", ".cin", ".oin"}) {
        const std::u16string wide = platform::Utf8ToUtf16(ext);
        if (filterText.find(wide) != std::u16string::npos && name.find(ext) == std::string::npos) name += ext;
    }
    return name;
}

bool SaveParameterFile(Decode& codec, _Message* settings, const std::u16string& filterText,
                       const ShowMessageFn& showMessage)
{
    if (settings == nullptr) return false;
    WString path = platform::Utf8ToUtf16(ApplyExtensionRule(GetTimestampSuffix(), filterText));
    ShowSaveFileDialog(path, WString(), DialogFilter(filterText));
    if (path.empty()) return false;
    // The user may have typed a name without the extension, so the rule runs again before saving.
    const std::string chosen = ApplyExtensionRule(platform::Utf16ToUtf8(path), filterText);
    {
        std::lock_guard<CriticalSection> hold(settings->lock);
        codec.SaveBin(settings, chosen);
    }
    // SaveBin does not say whether the file was written.
    std::error_code error;
    const bool written = std::filesystem::file_size(chosen, error) == uint64_t(kImageSize) && !error;
    if (!written && showMessage) showMessage(kExportFailedZh, kExportFailedEn);
    return written;
}

bool ExportParameters(Decode& codec, _Message* settings, const std::u16string& filterText,
                      const ShowMessageFn& showMessage)
{
    // The flag stays set until the save and its failure message are done, not just while the
    // dialog shows.
    DialogFlag flag;
    return SaveParameterFile(codec, settings, filterText, showMessage);
}

int LoadBinParameterFile(Decode& codec, _Message* settings, const ShowMessageFn& showMessage)
{
    DialogFlag flag;
    WString path;
    if (!ShowOpenFileDialog(path, WString(), DialogFilter(u"BIN(*.bin)"))) return -1;
    return LoadBinParameterPath(codec, settings, platform::Utf16ToUtf8(path), showMessage);
}

int LoadBinParameterPath(Decode& codec, _Message* settings, const std::string& path, const ShowMessageFn& showMessage)
{
    if (settings == nullptr || path.empty() || path.find(".bin") == std::string::npos) return -1;
    int32_t length = 0;
    std::unique_ptr<char[]> data = ReadBinaryFile(path, length);
    // Only a whole image is taken: a shorter file would be read past its end, a longer one
    // written past the image.
    if (!data) {
        if (showMessage) showMessage(kUnreadableZh, kUnreadableEn);
        return -1;
    }
    if (length != kImageSize) {
        if (showMessage) showMessage(kBadLengthZh, kBadLengthEn);
        return -1;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.get());
    // Held over both copies and the decode, so code taking the same lock never sees new bytes with
    // old values.
    std::lock_guard<CriticalSection> hold(settings->lock);
    std::memcpy(settings->rawbuf, bytes, size_t(kKeptFrom));
    // Resumes at byte 1100 and copies 9728 - 1099 - 1 = 8628 bytes, up to the end of the image.
    std::memcpy(settings->rawbuf + kKeptTo + 1, bytes + kKeptTo + 1, size_t(kImageSize - kKeptTo - 1));
    // Decodes from the file's bytes, not from rawbuf, which still holds its old bytes 899 to 1099.
    codec.decode_msg(settings, bytes, size_t(kImageSize));
    return 0;
}

}  // namespace paramfiles
