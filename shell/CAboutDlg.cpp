/*
 * Fills one board's version page with hex and decimal texts when the dialog is initialised.
 * OnInitDialog sets the thread language and then runs ShowSystemInfo, which looks the board up by
 * index in the window's links, reads its message fields through Field and formats them with Hex4.
 * For board 0 the waveform checks and the parameter image read come first, so the fields are read
 * after them. The state of the print job is sampled once at the start and used for the rest of the
 * call.
 */
#include "shell/CAboutDlg.h"

#include <cmath>
#include <cstdio>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/memory/HeadBoardChecks.h"
#include "mainwindow/CQuenlo.h"
#include "platform/os/TextCodec.h"
#include "shell/BuildTexts.h"

namespace {

// The fraction is dropped first; NaN, infinity, negatives and values above 32 bits then give 0,
// because casting them to uint32_t would be undefined.
uint32_t Field(Cwinpcap& board, const char* message, const char* field)
{
    const double v = std::trunc(board.GetParamValue(message, field));
    return std::isfinite(v) && v >= 0 && v <= 4294967295.0 ? uint32_t(v) : 0;
}

// The width of 4 is a minimum: 0x1A gives "001A", while a value above 0xFFFF prints all its
// digits.
std::u16string Hex4(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X", value);
    return platform::Utf8ToUtf16(text);
}

uint16_t SwapBytes(uint16_t v) { return uint16_t(v << 8 | v >> 8); }

}  // namespace

uint16_t GetWaveVersion(Cwinpcap& board)
{
    const auto header = board.GetWaveHeaderCopy();
    return uint16_t(header[4] | header[5] << 8);
}

uint16_t GetWaveType(Cwinpcap& board)
{
    const uint8_t* p = board.WaveImage() + Cwinpcap::kWaveHeaderAt + 6;
    return uint16_t(p[0] << 8 | p[1]);
}

CAboutDlg::CAboutDlg(CQuenlo& window, int boardIndex, int templateId, platform::ui::Dialog* parent)
    : Dialog(window.GetUiLoop(), templateId, parent), window_(window), boardIndex_(boardIndex)
{
}

int CAboutDlg::TemplateFor(Cwinpcap& board)
{
    // The top digit of a 16-bit version: 0x7012 gives 7. A field that Field turns into 0 leads to
    // the full template.
    const uint32_t series = Field(board, "打印返回", "MotionVer") >> 12;
    return board.IsSmallCoreBoard() && series >= 7 && series <= 10 ? kCompactTemplate : kFullTemplate;
}

bool CAboutDlg::OnInitDialog()
{
    window_.Language().initThreadLanguage();
    ShowSystemInfo();
    return true;
}

void CAboutDlg::ShowSystemInfo()
{
    const std::vector<Cwinpcap*> boards = window_.Links().Boards();
    // The sign is tested before the cast, which would turn -1 into a huge index. Without a board
    // the page keeps the texts it was created with.
    if (boardIndex_ < 0 || size_t(boardIndex_) >= boards.size() || boards[size_t(boardIndex_)] == nullptr) return;
    Cwinpcap& board = *boards[size_t(boardIndex_)];
    const bool printing = window_.State().printJobRunning.load() != 0;
    // The image read takes the whole board list at once, so the pages of the other boards do not
    // repeat it.
    if (boardIndex_ == 0) {
        window_.Waveforms().CheckWaveIfUpgradable();
        if (CReadMIF* reader = window_.Downloader()) ReadBoardParameterImages(*reader, boards, printing);
        window_.Waveforms().CheckWaveforms();
    }
    const uint32_t motion = Field(board, "打印返回", "MotionVer");
    const uint32_t mainBoard = Field(board, "打印返回", "motherboardVer");
    const uint32_t headerType = Field(board, "头板信息", "HeaderType");
    // A small-core board shows both versions joined in the main board field, motion first: 0x7012
    // and 0x0003 give "70120003". Its header type moves to the motion field.
    if (board.IsSmallCoreBoard()) {
        SetDlgItemText(kMainBoardId, Hex4(motion) + Hex4(mainBoard));
        SetDlgItemText(kMotionId, Hex4(headerType));
        SetDlgItemText(kHeadTypeId, u"FFFF");
    } else {
        SetDlgItemText(kMainBoardId, Hex4(mainBoard));
        SetDlgItemText(kMotionId, Hex4(motion));
        SetDlgItemText(kHeadTypeId, Hex4(headerType));
    }
    SetDlgItemText(kHeadBoardId, Hex4(Field(board, "头板信息", "HeaderVer")));

    // GetWaveVersion reads the low byte first, so the swap prints the bytes in header order: 12 34
    // is read as 0x3412 and shown as "3412" swapped back to "1234".
    SetDlgItemText(kWaveId, Hex4(SwapBytes(GetWaveVersion(board))));
    for (int id : {1274, kWaveId, 1276, kWaveIdValueId})
        if (auto* control = GetDlgItem(id)) control->ShowWindow(platform::ui::SW_SHOW);
    SetDlgItemText(kHeadBoardNumberId, platform::Utf8ToUtf16(std::to_string(board.GetHeadBoardNumber())));
    SetDlgItemText(kWaveIdValueId, platform::Utf8ToUtf16(std::to_string(board.GetWaveId())));
    SetDlgItemText(kSoftwareId, platform::Utf8ToUtf16(GetSoftwareVersionText()));
    if (!boards.empty()) {
        const std::string n = std::to_string(boardIndex_ + 1);
        const bool english = GetLanguage() == platform::ui::DialogLanguage::English;
        const std::u16string system = platform::Utf8ToUtf16((english ? "System" : "系统") + n);
        SetDlgItemText(kGroupId, system);
        SetDlgItemText(platform::ui::IDOK, system);
    }
    SetDlgItemText(kBuildTimeId, platform::Utf8ToUtf16(GetBuildDateText()));
    // Comes before GetWaveType looks at the waveform image, and is left out while a print job
    // runs.
    if (!printing && !board.HasNarrowPulseWidths()) board.ReadEepromWaveRegion();
    SetDlgItemText(kWaveTypeId, board.SupportsWaveUpgrade() ? Hex4(GetWaveType(board)) : u"FFFF");
}
