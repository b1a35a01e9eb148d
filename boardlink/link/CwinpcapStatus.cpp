// Status and print-return frames into the board's live messages, and the values copied out of them.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/NetPacketHeader.h"
#include "boardlink/link/WireBytes.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"

namespace {
constexpr size_t kVoltageCopyLimit = 2000;

// Converts a decoded double for the int32 fields. Casting an out-of-range double is undefined
// behaviour, so NaN and infinity become 0 and large values stop at the limits: 3e9 gives
// INT32_MAX.
int32_t Truncated(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

// The frame in a zero-padded buffer of at least `size` bytes, so decoding at the message's fixed
// positions never reads past what was received.
std::vector<uint8_t> Padded(const uint8_t* f, size_t length, size_t size) {
    std::vector<uint8_t> buf(std::max(length, size), 0);
    std::memcpy(buf.data(), f, length);
    return buf;
}
}  // namespace

// Publishes the echoed number in ackedSequence_, which SendAndAwait polls until it equals the
// sequence it sent.
void Cwinpcap::NoteAcknowledgement(const uint8_t* f, size_t length) {
    _Message* reply = GetMessage("打印返回");
    if (reply == nullptr) return;
    codec_->decode_msg(reply, f, length);
    if (codec_->isDefault(reply, 0)) return;  // not a reply flag
    // Match the reply to its frame: the board echoes the acknowledged sequence number.
    const double echoed = codec_->getParmentValue(reply, "AckSequence");
    // A NaN fails both comparisons, so only a value that fits a 32-bit sequence is stored.
    if (echoed >= 0 && echoed <= 4294967295.0) ackedSequence_ = uint64_t(echoed);
}

// Takes the two flag bits straight from the frame, so they update even when no status message
// exists. The full decode must come before DecodeSubMessage, which reads its selector fields from
// the same message.
bool Cwinpcap::DecodeStatusFrame(const uint8_t* f, size_t length) {
    if (length >= 24) {
        const uint32_t word = wire::GetBe32(f + 20);
        // Bits 2 and 3 of the big-endian word lie in byte 23. A value of 0x0C there gives busy 1
        // and edge state 2; a clear bit 3 gives state 1, not 0.
        busyFlag_ = (word >> 2) & 1u;
        edgeSensorState_ = ((word >> 3) & 1u) ? 2 : 1;
    }
    _Message* status = GetMessage("板卡状态");
    if (status == nullptr) return true;
    Decode* codec = codec_;
    codec->decode_msg(status, f, length);
    ymoveStatus_ = Truncated(codec->getParmentValue(status, "ymoveStatus"));
    const int32_t pose = Truncated(codec->getParmentValue(status, "Pose"));
    poseMaximum_ = std::max(poseMaximum_.load(), pose);
    poseMinimum_ = std::min(poseMinimum_.load(), pose);
    mbConnectStatus_ = Truncated(codec->getParmentValue(status, "MBConnectStatus"));
    std::memcpy(status->rawbuf, f, std::min(length, sizeof status->rawbuf));
    for (int i = 0; i < 24; ++i) {
        const bool on = codec->getParmentValue(status, "Sensor" + std::to_string(i)) == 1;
        // The newest sample enters at bit 0 and the cast drops the oldest, leaving the last eight
        // frames. From zero, samples on, off, on give 5.
        sensorHistory_[size_t(i)] = uint8_t((sensorHistory_[size_t(i)].load() << 1) | (on ? 1 : 0));
    }
    return DecodeSubMessage(f, length);
}

// Handles the extra block a status frame carries, chosen by ParmType. The caller has already
// checked that the status message exists. The result is false only for a temperature of exactly
// 100.0; unknown kinds return true.
bool Cwinpcap::DecodeSubMessage(const uint8_t* f, size_t length) {
    Decode* codec = codec_;
    _Message* status = GetMessage("板卡状态");
    const std::string kind = codec->getParmentResult(status, codec->getIndex(status, "ParmType"));
    const int32_t modules = Truncated(codec->getParmentValue(status, "ModuleCount"));
    const int32_t printer = Truncated(codec->getParmentValue(status, "PrinterIndex"));

    if (kind == "温度实际值") {
        // StoreStableTemperature takes statusLock_ again on this thread, so the lock must be
        // re-entrant.
        ScopedLock hold(&statusLock_);
        _Message* pulse = GetMessage("脉宽值");
        if (pulse == nullptr) return true;
        codec->decode_msg(pulse, f, length);
        const double raw = codec->getParmentValue(pulse, "PluseWidth");
        const uint16_t reading = uint16_t(uint32_t(Truncated(raw / 2)) & 0xFFFF);
        const double celsius = thermistors_.AdcToCelsius(reading);
        // Leaves before anything is stored, so the earlier temperatures and history stay.
        if (celsius == 100.0) return false;
        if (printer >= 1 && printer <= kHeadCount) {
            headTemperatures_[printer - 1] = celsius;
            if (celsius != CThermistorTable::kNoReading) lastValidTemperature_ = celsius;
        }
        StoreStableTemperature(printer - 1, celsius);
    } else if (kind == "电压设置值" && printer <= 1) {
        // The frame is const, so the byte swaps are made on a copy, and the codec then decodes
        // that copy.
        std::vector<uint8_t> copy(f, f + std::min(length, kVoltageCopyLimit));
        if (copy.size() >= 40) {
            std::swap(copy[36], copy[37]);
            std::swap(copy[38], copy[39]);
        }
        if (_Message* m = GetMessage("电压设置值")) codec->decode_msg(m, copy.data(), copy.size());
    } else if (kind == "电压设置值" && printer == 300) {
        _Message* state = GetMessage("电压状态");
        ScopedLock hold(&statusLock_);
        for (int i = 0; i < kHeadCount; ++i) {
            // Head 3 is read from bytes 44-45. A head beyond the end of a short frame gets reading
            // 0, which is still converted and stored.
            const size_t at = 38 + 2 * size_t(i);
            const uint16_t reading = at + 2 <= length ? wire::GetBe16(f + at) : 0;
            headVoltageReadings_[size_t(i)] = reading;
            const double celsius = thermistors_.AdcToCelsius(uint16_t(reading / 2));
            headTemperatures_[i] = celsius;
            if (state != nullptr) codec->setValue(state, "m_temperature" + std::to_string(i), celsius);
        }
    } else if (kind == "脉宽值") {
        _Message* pulse = GetMessage("脉宽值");
        if (pulse == nullptr) return true;
        codec->decode_msg(pulse, f, length);
        const double width = codec->getParmentValue(pulse, "PluseWidth");
        if (printer >= 1 && printer <= kSharedVoltageCount) {
            // The table is shared by every board's link, each writing from its own receive thread.
            if (double* table = voltageTable_.load()) std::atomic_ref<double>(table[printer - 1]).store(width);
            ScopedLock hold(&statusLock_);
            if (_Message* state = GetMessage("电压状态")) {
                codec->setValue(state, "PluseWidth" + std::to_string(printer - 1), width);
            }
        }
    } else if (kind == "闪喷参数" && modules >= printer) {
        // Padding to 48 bytes keeps all six swaps inside the buffer when the frame is short. The
        // codec is still given the received length.
        std::vector<uint8_t> copy = Padded(f, length, 48);
        for (size_t at = 36; at < 48; at += 2) std::swap(copy[at], copy[at + 1]);
        if (_Message* m = GetMessage("闪喷参数")) codec->decode_msg(m, copy.data(), length);
    } else if (kind == "头板信息") {
        // Bytes up to 55 are read below, hence the length test. A block with these fields zero
        // leaves the previous head-board values in place.
        if (length >= 56 && wire::GetBe32(f + 36) != 0 && (f[46] != 0 || f[47] != 0)) {
            headBoardByte53_ = f[53];
            headBoardByte52_ = f[52];
            // This word is little-endian, unlike those read with GetBe32: bytes 01 02 00 00 give
            // 0x0201.
            headBoardWord_ = uint32_t(f[52]) | uint32_t(f[53]) << 8 | uint32_t(f[54]) << 16 |
                             uint32_t(f[55]) << 24;
            if (_Message* m = GetMessage("头板信息")) codec->decode_msg(m, f, length);
        }
    }
    return true;
}

// Keeps ten readings per head and publishes to the voltage state message only when the scan below
// finds no large drop. Out-of-range heads are ignored here, so callers may pass printer - 1
// unchecked.
void Cwinpcap::StoreStableTemperature(int32_t head, double value) {
    if (head < 0 || head >= kHeadCount) return;
    ScopedLock hold(&statusLock_);
    double* ring = temperatureHistory_[head];
    ring[temperatureCount_[head] % 10] = value;
    ++temperatureCount_[head];
    double m = std::fabs(ring[0]);
    for (int i = 0; i < 10; ++i) {
        // m is the highest value so far in slot order, not time order. With 30.0 in slot 0 and
        // 28.5 in slot 1, the difference of 1.5 ends the call and the published value stays as it
        // was.
        if (m - std::fabs(ring[i]) > 1.0) return;
        m = std::max(m, ring[i]);
    }
    if (codec_ == nullptr) return;
    if (_Message* state = GetMessage("电压状态")) {
        codec_->setValue(state, "m_temperature" + std::to_string(head), ring[0]);
    }
}

// The start values let the first pose replace both ends: a pose of 500 makes maximum and minimum
// 500.
void Cwinpcap::ResetPoseRange() {
    poseMaximum_ = 0;
    poseMinimum_ = 10000000;
}

uint8_t Cwinpcap::GetSensorHistory(int i) const {
    return i >= 0 && i < 24 ? sensorHistory_[size_t(i)].load() : 0;
}

double Cwinpcap::GetHeadTemperatureReading(int head) {
    if (head < 0 || head >= kHeadCount) return CThermistorTable::kNoReading;
    ScopedLock hold(&statusLock_);
    return headTemperatures_[head];
}

double Cwinpcap::GetLastValidTemperature() {
    ScopedLock hold(&statusLock_);
    return lastValidTemperature_;
}

uint16_t Cwinpcap::GetHeadVoltageReading(int head) const {
    return head >= 0 && head < kHeadCount ? headVoltageReadings_[size_t(head)].load() : 0;
}

std::vector<uint8_t> Cwinpcap::GetStatusHeaderCopy() const {
    // The return value is copied before the mutex is released, so the caller owns a consistent
    // snapshot.
    std::lock_guard<std::mutex> lock(statusCopyMutex_);
    return statusHeaderCopy_;
}

double Cwinpcap::GetHeadTemperature(int32_t index) {
    ScopedLock hold(&statusLock_);
    // The index wraps at eight, so 9 reads the entry of head 1.
    return GetParamValue("电压状态", "m_temperature" + std::to_string(index % 8));
}
