/*
 * Turns changed settings into EEPROM bytes that wait to be written to the boards. Named parameters
 * are looked up in the settings message, packed into its raw image and queued byte by byte, the
 * offset in the image serving as the EEPROM address. The step nozzle numbers take another path:
 * the value is set in the message first, and the message is then handed to the write-back.
 */
#include "operations/settings/ChangedSettings.h"

#include <cmath>
#include <mutex>

#include "boardlink/store/CParamStore.h"
#include "boardlink/writeback/EepromWriteQueue.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "codec/Decode.h"
#include "codec/Message.h"
#include "operations/settings/MachineGetters.h"

namespace {

constexpr const char* kPrintedPose = "m_printed_pose";
constexpr int kPrintedPoseWatchSeconds = 3600;
constexpr int kStepPassCount = 12;

void SetAndQueue(const SettingsTargets& targets, SettingsWriteBack& writeBack, const std::string& key, double value)
{
    targets.Log(SettingsWriteBack::kChangeLogCode, key + ":" + DoubleToFixedString(value));
    targets.codec->setValue(targets.settings, key, value);
    writeBack.QueueMessageWrite(targets.settings);
}

}  // namespace

int ApplyChangedSettings(const SettingsTargets& targets, const std::vector<std::string>& names, int boardCount)
{
    // The result of each call is dropped, so a name the message does not have does not stop the
    // names after it.
    for (const std::string& name : names) {
        if (name == kEveryBoardSetting) {
            for (int board = 0; board < boardCount; ++board) ApplyChangedSetting(targets, targets.settings, name, board);
        } else {
            ApplyChangedSetting(targets, targets.settings, name, 0);
        }
    }
    return 0;
}

int ApplyChangedSetting(const SettingsTargets& targets, _Message* message, const std::string& name, int board)
{
    if (targets.codec == nullptr || message == nullptr || targets.queue == nullptr) return -1;
    Decode& codec = *targets.codec;
    if (name == kPrintedPose) SettingsWriteBack::WatchPrintedPose(kPrintedPoseWatchSeconds);
    const int index = codec.getIndex(message, name);
    if (index < 0) return -1;
    // Start bytes count from 1 and image offsets from 0: start byte 11 with a width of 2 queues
    // addresses 10 and 11.
    const int first = codec.getParmStartByte(message, index) - 1;
    targets.Log(SettingsWriteBack::kChangeLogCode,
                "修改参数:" + name + "修改参数值:" + DoubleToFixedString(codec.getParmentValue(message, name)));
    // Held over packing and queueing, so that no other holder of this lock can change the image
    // between the two.
    std::lock_guard<CriticalSection> hold(message->lock);
    codec.recode_msg(message, message->rawbuf, index);
    // The field's full width, so arrays wider than 8 bytes reach the boards too.
    int count = 0;
    codec.get_parmrawpos(message, index, nullptr, &count);
    for (int i = 0; i < count && first >= 0 && first + i < int(sizeof message->rawbuf); ++i)
        targets.queue->QueueEepromByte(first + i, message->rawbuf[first + i], board);
    return 0;
}

int EncodeParameterInto(Decode& codec, _Message* message, uint8_t* buffer, const std::string& name)
{
    if (message == nullptr || buffer == nullptr) return -1;
    const int index = codec.getIndex(message, name);
    if (index < 0) return -1;
    codec.recode_msg(message, buffer, index);
    return 0;
}

void ResetStepNozzleNumbers(const SettingsTargets& targets, CParamStore& store, SettingsWriteBack& writeBack)
{
    if (targets.codec == nullptr || targets.settings == nullptr) return;
    // A pass height of 164 gives nozzle number 64.
    for (int i = 0; i < kStepPassCount; ++i)
        SetAndQueue(targets, writeBack, store.MakeStepNozzleNumberKey(i), GetPassHeight(store, i) - 100);
}

void SetStepFineTune(const SettingsTargets& targets, CParamStore& store, SettingsWriteBack& writeBack, int value)
{
    if (targets.codec == nullptr || targets.settings == nullptr) return;
    // The reset has to come first: it covers passes 0 to 11 and would otherwise replace `value`
    // with the number derived from the pass height.
    ResetStepNozzleNumbers(targets, store, writeBack);
    const int pass = int(std::trunc(store.GetStepCalibrationPass()));
    SetAndQueue(targets, writeBack, store.MakeStepNozzleNumberKey(pass), value);
}
