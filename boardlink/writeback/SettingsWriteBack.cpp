/*
 * Moves settings between the message's raw bytes, its decoded values and the EEPROM write queue.
 * Changed parameters are encoded into the raw buffer and queued byte by byte, with the buffer
 * position serving as EEPROM address; in the other direction the raw buffer is decoded and, if
 * asked, saved as a backup. The codec and the settings message are shared by both directions.
 */
#include "boardlink/writeback/SettingsWriteBack.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "boardlink/store/CParamStore.h"
#include "boardlink/link/CodedLog.h"
#include "boardlink/writeback/EepromWriteQueue.h"
#include "codec/Decode.h"
#include "common/LogFile.h"
#include "common/Paths.h"
#include "platform/os/Folders.h"

std::string DoubleToFixedString(double value)
{
    // The longest finite double needs 309 digits before the point; with sign, point and six
    // decimals that is 317 characters.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) return "0.000000";
    return std::string(text, result.ptr);
}

void BackupMessageToConfigTemp(Decode* codec, const _Message* msg)
{
    if (codec == nullptr || msg == nullptr) return;
    const std::string folder = GetExeDir() + "ConfigTemp/";
    platform::MakeDir(folder);
    codec->SaveBin(msg, folder + GetTimestampSuffix() + ".bin");
}

int32_t SettingsWriteBack::WatchPrintedPose(int32_t)
{
    return 0;
}

void SettingsWriteBack::LogParameterChange(_Message*, int) {}

void SettingsWriteBack::Log(int code, const std::string& text)
{
    WriteCodedLog(logLock_, code, text);
}

// Returns kUnknownName if any changed name was not found, even though the other changes were
// queued.
int32_t SettingsWriteBack::QueueMessageWrite(_Message* msg)
{
    if (codec_ == nullptr || msg == nullptr || msg->msgdef == nullptr) return 0;
    const std::vector<std::string> names = codec_->Getparmnames(msg->msgdef->showName);
    int32_t result = 0;
    for (const std::string& name : names) {
        const int index = codec_->getIndex(msg, name);
        if (index < 0) {
            // The change list is already taken from the codec: skipping only this name keeps the
            // other changes on their way to the boards.
            Log(kChangeLogCode, "修改参数:" + name + " 不是该消息的参数");
            result = kUnknownName;
            continue;
        }
        LogParameterChange(msg, index);
        // The codec counts bytes from 1 and the buffer from 0: a parameter starting at byte 11
        // with 4 bytes goes to addresses 10 to 13.
        const int start = codec_->getParmStartByte(msg, index) - 1;
        const double value = codec_->getParmentValue(msg, name);
        Log(kChangeLogCode, "修改参数:" + name + "修改参数值:" + DoubleToFixedString(value));
        // Must precede the queueing loop, which takes its bytes from rawbuf.
        codec_->recode_msg(msg, msg->rawbuf, index);
        // The full width, so arrays wider than 8 bytes reach the boards as well.
        int count = 0;
        codec_->get_parmrawpos(msg, index, nullptr, &count);
        if (start < 0 || count <= 0) continue;
        for (int j = 0; j < count && start + j < int(sizeof msg->rawbuf); ++j)
            queue_.QueueEepromByte(start + j, msg->rawbuf[start + j], 0);
    }
    return result;
}

int32_t SettingsWriteBack::QueueSettingsWrite()
{
    // The result is dropped; an unknown name shows only in the log.
    QueueMessageWrite(settings_);
    return 0;
}

double SettingsWriteBack::DecodeEepromSettings(bool backup, CParamStore& store)
{
    if (codec_ != nullptr && settings_ != nullptr) {
        // Decoding comes first, so the backup holds the values just read.
        codec_->decode_msg(settings_, settings_->rawbuf, sizeof settings_->rawbuf);
        if (backup) BackupMessageToConfigTemp(codec_, settings_);
    }
    return store.GetTerminalPositionMm();
}

// Finds the parameter whose byte range contains the address, and returns an empty string if none
// does. The key is added in brackets when the shown name differs from it.
std::string SettingsWriteBack::ParameterNameAt(int32_t address) const
{
    if (codec_ == nullptr || settings_ == nullptr) return std::string();
    const int count = codec_->getParmCount(settings_);
    for (int i = 0; i < count; ++i) {
        int startByte = 0;
        int bytes = 0;
        codec_->get_parmrawpos(settings_, i, &startByte, &bytes);
        if (bytes <= 0 || address < startByte - 1 || address >= startByte - 1 + bytes) continue;
        const std::string key = codec_->getparamID(settings_, i);
        const std::string shown = codec_->getparamName(settings_, i);
        return shown.empty() || shown == key ? key : shown + "(" + key + ")";
    }
    return std::string();
}

// Queues after each group of defaults. A byte changed by both keeps a single request with the
// later value, unless the first was already taken.
void SettingsWriteBack::ApplyAutoDefaults(CParamStore& store)
{
    store.DefaultAutoCleanSettings();
    QueueSettingsWrite();
    store.DefaultAutoWetSettings();
    QueueSettingsWrite();
}
