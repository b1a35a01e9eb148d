/*
 * Sends head voltages to the boards and brings the waveforms in line with them. Both apply methods
 * turn percents into codes that suit the board's pulse widths, call SendHeadVoltage head by head
 * and then run UpdataPrintVSD, which writes the waveforms to the narrow-pulse boards in parallel.
 * A single send goes out as a packet first and then as two bytes for the EEPROM. Voltage requests
 * are refused while a job prints. The spray settings are a separate packet to board 0.
 */
#include "operations/settings/HeadVoltageSends.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"
#include "history/HistoryAppend.h"
#include "operations/settings/HeadVoltageCodes.h"

namespace {

constexpr int kLogVoltage = 4430;
constexpr int kLogSkipped = 4431;
constexpr int kLogVsd = 4432;

std::string Fixed(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

}  // namespace

// Walks the boards with a running sum of their head counts until the head falls inside one. With
// counts 8 and 8, head 10 gives board 1 and *head becomes 2. When the result is -1, *head keeps
// its value.
int FindBoardOfHead(const std::vector<int>& headCounts, int* head) {
    if (head == nullptr || *head < 0) return -1;
    int before = 0;
    for (size_t b = 0; b < headCounts.size(); ++b) {
        if (*head < before + headCounts[b]) {
            *head -= before;
            return int(b);
        }
        before += headCounts[b];
    }
    return -1;
}

double VoltagePercentToCode(double percent, bool narrowPulses) {
    // A percent that is not finite counts as 0. At 50 percent the narrow code is 20.5 and the
    // other one 77 + 179 + 0.5 = 256.5; the half makes the later cut to a whole number round.
    const double p = std::clamp(std::isfinite(percent) ? percent : 0.0, 0.0, 100.0);
    return narrowPulses ? p / 2.5 + 0.5 : p / 100 * 154 + 179 + 0.5;
}

Cwinpcap* HeadVoltageSends::Board(int index) {
    const std::vector<Cwinpcap*> boards = deps_.boards ? deps_.boards() : std::vector<Cwinpcap*>{};
    return index >= 0 && size_t(index) < boards.size() ? boards[size_t(index)] : nullptr;
}

void HeadVoltageSends::Log(int code, const std::string& text) {
    if (deps_.log) deps_.log(code, text);
}

void HeadVoltageSends::Sleep(int ms) {
    if (deps_.sleepMs)
        deps_.sleepMs(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void HeadVoltageSends::SetProgress(double value) {
    // The target is a plain double owned by the caller; the atomic access lets another thread read
    // it meanwhile, provided that thread reads it atomically too.
    if (deps_.progress != nullptr) std::atomic_ref<double>(*deps_.progress).store(value);
}

void HeadVoltageSends::AddProgress(double step) {
    if (deps_.progress == nullptr) return;
    std::atomic_ref<double> value(*deps_.progress);
    value.store(value.load() + step);
}

bool HeadVoltageSends::RefuseWhilePrinting() {
    if (!(deps_.printing && deps_.printing())) return false;
    // A voltage or waveform change under a running job would change the drops mid-print.
    if (deps_.showMessage) deps_.showMessage("打印中，不能设置电压！", "Head voltages cannot be set while printing!");
    Log(kLogVoltage, "voltage request refused while printing");
    return true;
}

bool HeadVoltageSends::SendHeadVoltage(double head, double code, int board, int listIndex, bool record) {
    // Asked again for each head, so a job that starts during an apply loop stops the remaining
    // sends.
    if (RefuseWhilePrinting()) return false;
    Cwinpcap* link = Board(board);
    if (link == nullptr || deps_.codec == nullptr || !deps_.message) return false;
    link->SendLockKeepAlive();
    // Heads count from 1 here, while the "PluseWidth" names and the EEPROM slots count from 0,
    // hence the h - 1 below.
    const int h = int(head);
    if (record && deps_.voltageTable != nullptr)
        SaveHeadVoltageCode(deps_.voltageTable, deps_.boardId ? deps_.boardId() : 0, listIndex, code);
    // The old code is read before the packet goes out, because the history record needs both
    // values. The table and the history are written ahead of the send, so they hold the new code
    // even when the send fails.
    const double old = link->GetParamValue("电压状态", "PluseWidth" + std::to_string(h - 1));
    AppendVoltageChangeRecord(VoltageChangeRecord(board, h, h, ConvertVoltageCode(old), ConvertVoltageCode(code)));
    Log(kLogVoltage, "设置电压:" + Fixed(code) + "v");
    {
        _Message* msg = deps_.message("电压设置");
        if (msg == nullptr) return false;
        // Covers clearing, filling, packing and sending, so that another holder of this lock
        // cannot mix its fields into the packet. It is released before the EEPROM bytes are
        // written.
        ScopedLock hold(&msg->lock);
        const int length = deps_.codec->getMsgRawLength(msg);
        std::memset(msg->rawbuf, 0, size_t(length));
        deps_.codec->setValue(msg, "parmtype", head);
        deps_.codec->setValue(msg, "value1", code);
        deps_.codec->recode_msg(msg, msg->rawbuf);
        if (link->SendPacketWithRetry(msg->rawbuf, uint32_t(length)) < 0) {
            if (deps_.showMessage) deps_.showMessage("发送打印数据失败!", "Sending instructions failed!");
            return false;
        }
    }
    // The fraction is cut and a negative code becomes 0. Code 256.5 for head 3 is stored as 256:
    // byte 0 at kVoltageLowAt + 4 and byte 1 at kVoltageLowAt + 5.
    const uint32_t value = uint32_t(std::max(0.0, std::trunc(code)));
    if (deps_.writeEepromByte) {
        deps_.writeEepromByte(kVoltageLowAt + 2 * uint32_t(h - 1), value % 256, board);
        deps_.writeEepromByte(kVoltageLowAt + 1 + 2 * uint32_t(h - 1), value / 256, board);
    }
    return true;
}

bool HeadVoltageSends::ApplyHeadVoltages(const std::vector<int>& percents) {
    if (RefuseWhilePrinting()) return false;
    SetProgress(0);
    // The percents arrive in list order, but the waveform list is built from them by head number.
    // An entry that no list position maps to keeps the percent it was copied with.
    std::vector<int> inHeadOrder = percents;
    const std::vector<int> map = deps_.dataSocketMap ? deps_.dataSocketMap() : std::vector<int>{};
    const std::vector<int> counts = deps_.headCounts ? deps_.headCounts() : std::vector<int>{};
    for (size_t i = 0; i < percents.size(); ++i) {
        SetProgress(double(i) / double(percents.size()));
        if (i >= map.size()) {
            Log(kLogSkipped, "list position " + std::to_string(i) + " has no data socket");
            continue;
        }
        // map[i] counts heads over all boards; FindBoardOfHead cuts `head` down to the number on
        // its own board, from 0, so the send below adds 1.
        int head = map[i];
        const int board = FindBoardOfHead(counts, &head);
        if (board < 0 || Board(board) == nullptr) {
            // Written as it stood, the head's bytes would land past the last head of board 0.
            Log(kLogSkipped, "head " + std::to_string(map[i]) + " lies beyond all boards");
            continue;
        }
        AddProgress(0.05);
        const int percent = std::clamp(percents[i], 0, 100);
        const double code = VoltagePercentToCode(percent, Board(board)->HasNarrowPulseWidths());
        // A failed send does not end the loop and does not change the result of this method.
        SendHeadVoltage(head + 1, code, board, int(i), true);
        // With map {1, 0} and percents {30, 40} the order becomes {40, 30}.
        if (map[i] >= 0 && size_t(map[i]) < inHeadOrder.size()) inHeadOrder[size_t(map[i])] = percents[i];
    }
    UpdataPrintVSD(deps_.progress, deps_.vsdIndex ? deps_.vsdIndex() : -1, -1, &inHeadOrder);
    SetProgress(1);
    Sleep(kSettleMs);
    if (deps_.refreshPrinterType) deps_.refreshPrinterType();
    return true;
}

bool HeadVoltageSends::ApplyVoltageToAllHeads(double percent) {
    if (RefuseWhilePrinting()) return false;
    SetProgress(0);
    const std::vector<Cwinpcap*> boards = deps_.boards ? deps_.boards() : std::vector<Cwinpcap*>{};
    int listIndex = 0;
    for (size_t b = 0; b < boards.size(); ++b) {
        // An empty slot uses up no list index, but b still counts it, so the board number passed
        // on stays the position in the board list.
        if (boards[b] == nullptr) continue;
        const double code = VoltagePercentToCode(percent, boards[b]->HasNarrowPulseWidths());
        const int heads = boards[b]->GetHeadCount();
        for (int h = 0; h < heads; ++h) {
            AddProgress(0.01);
            SendHeadVoltage(h + 1, code, int(b), listIndex, true);
            ++listIndex;
        }
    }
    // One percent, cut to a whole number, stands for all heads here; ApplyHeadVoltages passes -1
    // and a list per head instead.
    UpdataPrintVSD(deps_.progress, deps_.vsdIndex ? deps_.vsdIndex() : -1, int(percent), nullptr);
    SetProgress(1);
    Sleep(kSettleMs);
    if (deps_.refreshPrinterType) deps_.refreshPrinterType();
    return true;
}

int HeadVoltageSends::UpdataPrintVSD(double* progress, int pointType, int voltageForAll,
                                     const std::vector<int>* perHead) {
    const std::vector<Cwinpcap*> boards = deps_.boards ? deps_.boards() : std::vector<Cwinpcap*>{};
    // Board 0 builds the waveform list for all boards, so without it nothing is written and the
    // result is 0.
    if (boards.empty() || boards[0] == nullptr) return 0;
    std::vector<Waveform> list;
    boards[0]->BuildVoltageWaveList(list, pointType, voltageForAll, perHead);
    Log(kLogVsd, "UpdataPrintVSD Start");
    int started = 0;
    if (!list.empty()) {
        if (progress != nullptr) std::atomic_ref<double>(*progress).store(0);
        Log(kLogVsd, "wave_data_mb_total.size()" + std::to_string(list.size()));
        std::vector<std::thread> writers;
        for (Cwinpcap* board : boards) {
            if (board == nullptr || !board->HasNarrowPulseWidths()) continue;
            // Only boards that get a writer are spaced out; a skipped board costs no wait.
            if (started > 0) Sleep(kWriterStartMs);
            // The writers share `list` by reference, so they must be joined before it goes out of
            // scope. Each one picks its own blocks, then handles EEPROM before flash, reading the
            // header of each memory ahead of the download to it.
            writers.emplace_back([board, &list, progress] {
                std::vector<Waveform> own;
                board->SelectWaveBlocks(list, own);
                board->ReadWaveHeaderFromEeprom();
                board->DownloadWaveToEeprom(own, progress);
                board->ReadWaveHeaderFromFlash();
                board->DownloadWaveToFlash(own, progress);
            });
            ++started;
        }
        for (std::thread& t : writers) t.join();
    }
    Log(kLogVsd, "UpdataPrintVSD End");
    return started;
}

bool HeadVoltageSends::SendSpraySettings(double spanSeconds, double count, double frequencyHz, int printerIndex) {
    Cwinpcap* link = Board(0);
    if (link == nullptr || deps_.codec == nullptr || !deps_.message) return false;
    _Message* msg = deps_.message("闪喷设置");
    if (msg == nullptr) return false;
    ScopedLock hold(&msg->lock);
    const int length = deps_.codec->getMsgRawLength(msg);
    std::memset(msg->rawbuf, 0, size_t(length));
    // 8 ns ticks; multiplied by the tick rate so whole seconds stay exact (1 s / 8e-9 in binary
    // floating point falls just short of 125,000,000 and would be cut to 124,999,999).
    deps_.codec->setValue(msg, "m_print_span", spanSeconds * kTicksPerSecond);
    deps_.codec->setValue(msg, "m_spray_count", count);
    // The frequency goes out as a period in ticks: 1000 Hz gives 125,000. A frequency of 0 is sent
    // as 0, which avoids the division by zero.
    deps_.codec->setValue(msg, "m_spray_frequency", frequencyHz == 0 ? 0.0 : kTicksPerSecond / frequencyHz);
    deps_.codec->setValue(msg, "m_printer_index", printerIndex);
    deps_.codec->setValue(msg, "motorid", 2);
    deps_.codec->recode_msg(msg, msg->rawbuf);
    if (link->SendPacketWithRetry(msg->rawbuf, uint32_t(length)) < 0) {
        if (deps_.showMessage) deps_.showMessage("发送打印数据失败!", "Sending instructions failed!");
        return false;
    }
    return true;
}
