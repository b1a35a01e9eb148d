#pragma once
// One board's About page (template 1023, or the compact 101 for small-core boards of motion
// series 7 to 10): software, board, head-board and waveform versions.
#include <string>

#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"

class CQuenlo;
class Cwinpcap;

class CAboutDlg : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kFullTemplate = 1023;
    static constexpr int kCompactTemplate = 101;
    static constexpr int kGroupId = 1261;
    static constexpr int kBuildTimeId = 1074;
    static constexpr int kMotionId = 1075;
    static constexpr int kHeadBoardId = 1076;
    static constexpr int kMainBoardId = 1077;
    static constexpr int kHeadTypeId = 1078;
    static constexpr int kSoftwareId = 1079;
    static constexpr int kWaveId = 1080;
    static constexpr int kWaveIdValueId = 1082;
    static constexpr int kHeadBoardNumberId = 1083;
    static constexpr int kWaveTypeId = 1085;

    CAboutDlg(CQuenlo& window, int boardIndex, int templateId = kFullTemplate, platform::ui::Dialog* parent = nullptr);
    bool OnInitDialog() override;
    void ShowSystemInfo();
    int GetBoardIndex() const { return boardIndex_; }

    // The template of a board's page: compact for a small-core board whose MotionVer >> 12 is 7..10.
    static int TemplateFor(Cwinpcap& board);

private:
    CQuenlo& window_;
    const int boardIndex_;
};

// The board's waveform version as its header record holds it (bytes 4-5, little-endian), and
// the waveform type: the 16-bit word after it in the board's waveform image header.
uint16_t GetWaveVersion(Cwinpcap& board);
uint16_t GetWaveType(Cwinpcap& board);
