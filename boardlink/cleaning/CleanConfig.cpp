/*
 * Keeps the decoded cleaning table in step with the settings image that holds its encoded form. A
 * read copies the image under the settings lock, decodes the copy and replaces the table; a store
 * encodes straight into the image under the same lock. An import overlays the file's bytes from
 * the table start on and then reads again, while an export saves the image as it stands. The
 * procedure names have to be loaded before a read, because their count is handed to the decoder.
 */
#include "boardlink/cleaning/CleanConfig.h"

#include <cstring>
#include <filesystem>
#include <mutex>

#include "boardlink/store/CParamStore.h"
#include "boardlink/cleaning/CleanTableReader.h"
#include "codec/Decode.h"
#include "codec/Message.h"
#include "common/CleanStepNames.h"
#include "platform/ui/FileDialogs.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "common/Paths.h"
#include "common/StopWatch.h"
#include "platform/os/TextCodec.h"

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

namespace {

// The NULs are added as single characters because a string built from a literal ends at the
// literal's first NUL.
const std::u16string kCinFilter = std::u16string(u"cin files(*.cin)") + u'\0' + u"*.cin" + u'\0';

}  // namespace

CleanConfig::CleanConfig(_Message* settings, Hooks hooks) : settings_(settings), hooks_(std::move(hooks)) {}

void CleanConfig::LoadCleanProcedureNames(CParamStore& store)
{
    LoadCleanProcedureNames(store.GetModelHeadCount(), store.GetGroupCount());
}

void CleanConfig::LoadCleanProcedureNames(int heads, int groups)
{
    names_ = LoadCleanStepNames(heads, groups > 0 ? groups : 1);
}

int CleanConfig::GetCleanProcedureCount() const
{
    return names_.empty() ? 0 : static_cast<int>(names_[0].size());
}

const std::vector<std::string>& CleanConfig::GetProcedureNames(bool english) const
{
    // Static, so the returned reference stays valid when the list is missing. A reference into
    // names_ lasts only until the names are loaded again.
    static const std::vector<std::string> none;
    const size_t list = english ? 1 : 0;
    return list < names_.size() ? names_[list] : none;
}

double CleanConfig::ReadCleaningConfig(bool readFromBoard)
{
    StopWatch watch;
    watch.Start();
    // Dropped before the table is emptied and raised last, so IsReadFinished gives false while the
    // table is being rebuilt.
    readFinished_ = false;
    table_.clear();
    verified_ = true;

    if (!settings_) {
        // Without settings the table gets one default entry per procedure and counts as read and
        // verified.
        table_.resize(static_cast<size_t>(GetCleanProcedureCount()));
        readFinished_ = true;
        return watch.Elapsed();
    }

    // The read works on a copy, so the settings lock is never held while the operator answers.
    std::vector<uint8_t> image(kRawBufferSize);
    auto snapshot = [&] {
        std::lock_guard<CriticalSection> hold(settings_->lock);
        std::memcpy(image.data(), settings_->rawbuf, kRawBufferSize);
    };
    snapshot();

    CleanTableReadHooks hooks;
    if (readFromBoard && hooks_.readBoardByte) {
        hooks.fetchByte = [&](int address) {
            const int value = hooks_.readBoardByte(address);
            // A negative value is a failed read and leaves the earlier byte in place. A good one
            // goes both to the copy being decoded and to the shared image, with the lock taken
            // only after the board has answered.
            if (value >= 0) {
                image[static_cast<size_t>(address)] = static_cast<uint8_t>(value);
                std::lock_guard<CriticalSection> hold(settings_->lock);
                settings_->rawbuf[address] = static_cast<uint8_t>(value);
            }
        };
    }
    hooks.askReread = [&](const std::string& text, const std::string& caption) {
        // With nobody to ask, the answer is no, so a reread is not requested.
        if (!hooks_.messageBox)
            return false;
        const bool again = hooks_.messageBox(Utf8ToUtf16(text), Utf8ToUtf16(caption), kRereadBoxStyle) == kIdYes;
        // A new copy picks up what changed in the shared image while the box was open.
        if (again)
            snapshot();
        return again;
    };

    CleanTableRead read = ReadCleanTable(image, GetCleanProcedureCount(), hooks);
    table_ = std::move(read.table);
    verified_ = read.verified;
    readFinished_ = true;
    return watch.Elapsed();
}

CleanTableWrite CleanConfig::StoreTable(const CleanProcedureTable& table)
{
    // Encoding works on a copy that becomes the table only on Ok, so a refused table leaves the
    // current one as it was.
    CleanProcedureTable copy = table;
    CleanTableWrite result;
    if (!settings_) {
        result.status = CleanTableStatus::TooLarge;
        return result;
    }
    {
        std::lock_guard<CriticalSection> hold(settings_->lock);
        result = EncodeCleanTable(copy, std::span<uint8_t>(settings_->rawbuf, kRawBufferSize));
    }
    if (result.status == CleanTableStatus::Ok)
        table_ = std::move(copy);
    return result;
}

bool CleanConfig::ImportCinFile(const std::string& path)
{
    if (LinkLost() || !settings_ || path.find(".cin") == std::string::npos)
        return false;
    int32_t length = 0;
    std::unique_ptr<char[]> data = ReadBinaryFile(path, length);
    // The file must reach past the table start, which also keeps the copy length below positive.
    if (!data || length <= kCleanTableStart)
        return false;
    {
        std::lock_guard<CriticalSection> hold(settings_->lock);
        // A longer file is cut at the buffer's end. A 1500-byte file that fits replaces bytes 1100
        // to 1499, and the image beyond keeps its content.
        const int32_t end = std::min<int32_t>(length, static_cast<int32_t>(kRawBufferSize));
        std::memcpy(settings_->rawbuf + kCleanTableStart, data.get() + kCleanTableStart,
                    static_cast<size_t>(end - kCleanTableStart));
    }
    ReadCleaningConfig(false);
    // True means the bytes were taken over; whether the table checked out is told by IsVerified.
    return true;
}

bool CleanConfig::ImportCinFileWithDialog()
{
    if (LinkLost())
        return false;
    WString path;
    const WString folder = Utf8ToUtf16(GetExeDir() + "ConfigTemp/");
    if (!ShowOpenFileDialog(path, folder, kCinFilter))
        return false;
    return ImportCinFile(Utf16ToUtf8(path));
}

bool CleanConfig::ExportCinFile(std::string path)
{
    if (LinkLost() || !settings_ || !settings_->owner || path.empty())
        return false;
    if (path.find(".cin") == std::string::npos)
        path += ".cin";
    // Held across the whole save so that StoreTable or an import cannot change the image halfway
    // through.
    std::lock_guard<CriticalSection> hold(settings_->lock);
    if (settings_->owner->SaveBin(settings_, path) != 0)
        return false;
    // SaveBin does not say whether the file was written.
    std::error_code error;
    // A missing file sets the error code instead of throwing, and a partly written one fails the
    // size comparison.
    return std::filesystem::file_size(path, error) == kRawBufferSize && !error;
}

bool CleanConfig::ExportCinFileWithDialog()
{
    if (LinkLost())
        return false;
    WString path = Utf8ToUtf16(GetTimestampSuffix() + ".cin");
    ShowSaveFileDialog(path, WString(), kCinFilter);
    if (path.empty())
        return false;
    return ExportCinFile(Utf16ToUtf8(path));
}
