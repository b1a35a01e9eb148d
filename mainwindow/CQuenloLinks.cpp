// Binding and starting the board links, the message shortcuts, and the window's threads.
#include <string>

#include "boardlink/link/Cwinpcap.h"
#include "common/ConfigFiles.h"
#include "mainwindow/CQuenlo.h"

void CQuenlo::BindBoardLinks()
{
    Decode* codec = messages_.GetCodec();
    int count = ReadBoardType();
    if (count > kMaxBoards) {
        // There are nine links; the boards beyond them cannot be driven.
        WriteLog(kBoardCountLogCode, "board.txt板卡数:" + std::to_string(count) + ",超过" +
                                         std::to_string(kMaxBoards) + "块,按" + std::to_string(kMaxBoards) +
                                         "块板卡连接");
        count = kMaxBoards;
    }
    const bool several = count > 1;
    links_.SetCodec(codec);
    // The links take the time-out when they start; the missed-cycle limit is ten per second.
    links_.SetNetworkTimeout(ReadNetworkTimeout());
    links_.SetSingleEepromMode(store_.IsSingleEepromMode());
    links_.LoadBoardAdapterSetting();
    // Board i of several: index i, number i + 1; one board: index -1, number 1. Board 1 owns the
    // shared voltage table, the others point at it.
    links_.SetBoardCount(several ? count : 1);
    if (!several) macValue_ = -1;
    if (setup_.setupLinks) setup_.setupLinks(links_);
    for (Cwinpcap* link : Boards()) link->SetCodec(codec);
    store_.SetBoardList(Boards());
    // Lookups of "板卡状态" in the window read board 0's live status.
    if (_Message* status = MainBoard()->GetMessage("板卡状态")) messages_.Register("板卡状态", status);
}

void CQuenlo::CacheMessages()
{
    shortcuts_.parameterSettings = messages_.GetMessage("参数设置");
    shortcuts_.motionControl = messages_.GetMessage("运动控制");
    // The EEPROM byte commands have their own instance, so they never disturb a motion.
    if (shortcuts_.eepromAccess == nullptr) shortcuts_.eepromAccess = messages_.NewMessage("运动控制");
    shortcuts_.eepromSettings = messages_.GetMessage(CParamStore::kSettingsMessage);
    shortcuts_.printCommand = messages_.GetMessage("打印指令");
    shortcuts_.boardInfo.fill(nullptr);
    const std::vector<Cwinpcap*> boards = Boards();
    for (size_t i = 0; i < boards.size() && i < shortcuts_.boardInfo.size(); ++i)
        shortcuts_.boardInfo[i] = boards[i]->GetMessage("板卡信息");
    shortcuts_.continuousRead = messages_.GetMessage("连续读取");
}

int CQuenlo::StartBoardLinks() { return links_.StartBoardLinks(); }

void CQuenlo::StartWindowThreads()
{
    if (threadsStopped_.load() || windowThreadsStarted_.exchange(true)) return;
    carriage_.Start();
    writer_.Start();
    links_.StartLinkWatchdog();
    paper_.Start();
}

_Message* CQuenlo::BoardInfo(int board) const
{
    if (board < 0 || board >= kMaxBoards) return nullptr;
    return shortcuts_.boardInfo[size_t(board)];
}

double* CQuenlo::GetVoltageTable() const
{
    Cwinpcap* board0 = MainBoard();
    return board0 != nullptr ? board0->GetVoltageTable() : nullptr;
}
