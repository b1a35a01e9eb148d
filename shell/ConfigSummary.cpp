/*
 * Gathers the machine's settings and turns them into one line of text. The Format functions only
 * join a filled ConfigSummaryFields into a string. GetConfigSummaryText fills that struct from the
 * window's store, links and configuration, and on the way updates the receiver, canvas and boards,
 * so calling it is more than a read. BuildPrinterTypeText puts the printer type and working heads
 * in front of that summary.
 */
#include "shell/ConfigSummary.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/records/CDrawCanvas.h"
#include "boardlink/records/VersionText.h"
#include "boardlink/startup/StartupConfig.h"
#include "boardlink/store/CParamStore.h"
#include "common/LangText.h"
#include "common/SwitchFile.h"
#include "common/TextConvert.h"
#include "mainwindow/CQuenlo.h"
#include "operations/settings/MachineGetters.h"
#include "platform/os/TextCodec.h"
#include "printdata/RipDataQueue.h"

namespace {

constexpr int kSummaryLogCode = 14802;
constexpr const char* kBlanks = "     ";

// Cuts toward zero without rounding: 12.9 gives "12" and -0.5 gives "0". A caller that wants
// rounding adds 0.5 first, as the height correction does.
std::string Whole(double value) { return std::to_string(static_cast<long long>(std::trunc(value))); }

const char* Pick(bool english, const char* chinese, const char* en) { return english ? en : chinese; }

}  // namespace

std::string FormatConfigSummaryHead(const ConfigSummaryFields& f, bool english)
{
    std::string text = kBlanks + f.vsdName;
    // The wave number is stored from 0 and shown from 1: a pointType of 0 reads as 1, and 2.7 is
    // cut to 2 and reads as 3.
    text += Pick(english, "     波形:", "     Wave:") + std::to_string(static_cast<long long>(std::trunc(f.pointType)) + 1);
    text += Pick(english, "     头板:", "     HB:") + f.headBoardVersion;
    text += Pick(english, "     高度:", "     H:") + Whole(f.heightCorrection);
    // Only the upper end is capped: 250 shows as "100%", while a negative width is shown as it is.
    text += Pick(english, "     羽化:", "     Feather:") + Whole(std::min(std::trunc(f.featherWidth), 100.0)) + "%";
    text += Pick(english, "     Pass等待:", "     Pass Wait:") + std::to_string(f.passWait) + "ms";
    text += Pick(english, "     电压:", "     Voltage:") + Whole(f.voltage);
    if (f.mirror) text += Pick(english, "     镜像", "     Mirror");
    text += kBlanks;
    text += Pick(english, "     步进Pass:", "     Step pass:") + f.passCountText;
    text += kBlanks;
    text += f.softwareVersion;
    return text;
}

std::string FormatConfigSummary(const ConfigSummaryFields& f, bool english)
{
    std::string text = FormatConfigSummaryHead(f, english);
    if (f.boardError) text += Pick(english, "     错误", "     Error");
    text += Pick(english, "     网口数量:", "     Network port count:") + std::to_string(f.boardCount);
    // The std::string wrapper is needed because Pick returns a plain pointer, and two C strings
    // cannot be joined with +.
    if (f.singleMotion) text += std::string(Pick(english, "     单外设板", "     Single motion")) + kBlanks;
    text += f.doubleInkStack ? Pick(english, "     双墨栈", "     Double ink stack")
                             : Pick(english, "     单墨栈", "     Single ink stack");
    if (f.acFlag) text += "     AC";
    return text;
}

std::string FormatPrinterTypeText(const std::string& printerType, const std::string& workPrinters,
                                  const std::string& summary, bool english)
{
    // No separator is put before the summary, since the summary starts with its own blanks.
    std::string text = printerType;
    if (!workPrinters.empty()) text += Pick(english, "   工作喷头:", "   Work Printers:") + workPrinters;
    return text + summary;
}

std::string GetConfigSummaryText(CQuenlo& window)
{
    CParamStore& store = window.Store();
    const bool english = g_englishMode.load();
    double right = 0, left = 0;
    store.GetGrilleSpacing(&right, &left, 1);
    ConfigSummaryFields f;
    // The 0.5 makes the later cut in Whole round a non-negative sum to the nearest number: 3.6
    // becomes 4.1 and prints as "4".
    f.heightCorrection = store.GetAdjustedTwoWay() / 2 + store.GetAdjustedTwoWayForSpeed() +
                         (right - left) * window.GetXPrintResolution() + 0.5;
    // The name, feather width, pass wait and mirror flag are read after this reload, so keep it
    // above them; the height correction has already been read.
    store.LoadCurrentPrintSettings(store.GetVsdName());
    f.vsdName = GetPrintVsdName(store);
    Cwinpcap* board0 = window.Links().Board(0);
    // Without a board 0 the type falls back to 0, which the text shows as wave 1.
    f.pointType = board0 != nullptr ? board0->GetParamValue("电压设置值", "pointtype") : 0;
    f.headBoardVersion = platform::Utf16ToUtf8(store.FormatHeadBoardVersion());
    f.featherWidth = store.GetFeatherWidth();
    f.passWait = store.GetPassWait();
    f.voltage = window.GetHeadVoltageValue(0, 0);
    f.mirror = store.GetMirrorX();
    f.passCountText = FormatPassCountText(store, window.GetStepEntryInUse());
    BuildSoftwareVersionText(f.softwareVersion);
    f.boardError = store.HasBoardError();
    f.boardCount = window.Links().GetBoardCount();
    f.singleMotion = store.IsMultiBoard() && store.IsSingleEepromMode();
    f.doubleInkStack = store.IsDoubleInkBar();
    f.acFlag = IsSystemConfigFlag9Off();

    // The current configuration is read, changed in one field and handed back whole, so the other
    // receiver settings keep their values. Any non-zero cache setting becomes 1.
    RipDataQueue::ReceiverConfig rip = window.RipQueue().GetConfig();
    rip.alwaysToFile = store.GetRipPrintCache() != 0 ? 1 : 0;
    window.RipQueue().Configure(rip);
    window.Links().WriteLogW(kSummaryLogCode, platform::Utf8ToUtf16(FormatConfigSummaryHead(f, english)));
    window.Canvas().m_firstHead = store.GetFirstHeadIndex();
    const std::string text = FormatConfigSummary(f, english);
    window.Config().ApplyPreventWaveLossToBoards();
    return text;
}

std::string BuildPrinterTypeText(CQuenlo& window)
{
    CParamStore& store = window.Store();
    // The cache must be emptied before the type is asked for, or the title could repeat an earlier
    // printer type.
    store.ResetPrinterTypeCache();
    const std::string type = store.GetPrinterTypeString();
    const std::string work = platform::Utf16ToUtf8(store.GetWorkPrinterText());
    return FormatPrinterTypeText(type, work, GetConfigSummaryText(window), g_englishMode.load());
}
