// The window's side of the head voltage and spray sends: what they need of the boards, the store
// and the codec. The sends keep no state of their own, so each call builds them afresh.
#include <chrono>
#include <thread>

#include "codec/Decode.h"
#include "mainwindow/CQuenlo.h"
#include "operations/settings/HeadVoltageSends.h"

namespace {

constexpr uint32_t kPrinterTypeChangedMessage = 0x0400 + 152;  // the printer type text and title

HeadVoltageSends::Deps SendsOf(CQuenlo& w)
{
    CQuenlo* q = &w;
    HeadVoltageSends::Deps d;
    d.boards = [q] { return q->Links().Boards(); };
    d.codec = w.Messages().GetCodec();
    d.message = [q](const std::string& name) { return q->Messages().GetMessage(name); };
    d.printing = [q] { return q->State().printJobRunning.load() != 0; };
    d.writeEepromByte = [q](uint32_t address, uint32_t value, int32_t board) {
        return q->WriteEepromByte(address, value, board);
    };
    d.showMessage = [q](const std::string& chinese, const std::string& english) {
        q->ShowMessage(chinese, english, 0, true);
    };
    d.log = [q](int code, const std::string& text) { q->WriteLog(code, text); };
    d.sleepMs = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    d.dataSocketMap = [q] {
        const std::vector<int32_t> map = q->Store().GetDataSocketMap();
        return std::vector<int>(map.begin(), map.end());
    };
    d.headCounts = [q] { return q->Store().GetHeadCounts(); };
    d.vsdIndex = [q] {
        _Message* eeprom = q->Messages().GetMessage("EEPROM设置");
        const double vsd = eeprom != nullptr ? q->Messages().GetCodec()->getParmentResult(eeprom, "m_print_vsd") : 0;
        return vsd < 0 ? 0 : int(vsd);
    };
    // Posted, not sent: the owner joins this worker on the UI thread when it goes.
    d.refreshPrinterType = [q] {
        if (q->GetHostDialog() != 0)
            q->GetUiLoop().PostMessage(q->GetHostDialog(), kPrinterTypeChangedMessage);
    };
    d.voltageTable = w.GetHeadVoltages();
    d.boardId = [q] {
        Cwinpcap* board = q->Links().Board(0);
        return board != nullptr ? CParamStore::ToUint32Wrapped(board->GetParamValue("板卡信息", "m_board_id")) : 0u;
    };
    return d;
}

}  // namespace

bool CQuenlo::ApplyHeadVoltages(const std::vector<int>& percents)
{
    return HeadVoltageSends(SendsOf(*this)).ApplyHeadVoltages(percents);
}

bool CQuenlo::ApplyVoltageToAllHeads(double percent) { return HeadVoltageSends(SendsOf(*this)).ApplyVoltageToAllHeads(percent); }

bool CQuenlo::SendSpraySettings(double spanSeconds, double count, double frequencyHz)
{
    return HeadVoltageSends(SendsOf(*this)).SendSpraySettings(spanSeconds, count, frequencyHz, 0);
}
