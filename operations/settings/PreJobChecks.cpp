/*
 * Decides before a job starts whether some board's point type differs from the wanted one and
 * whether the operator accepts a cold head. For the second, ConfirmNozzleTemperature takes its
 * text from ColdHeadQuestion, which fills the low-temperature word into both language templates,
 * and gives that one string to both the log and the message box.
 */
#include "operations/settings/PreJobChecks.h"

#include <optional>

#include "boardlink/link/Cwinpcap.h"
#include "common/LangText.h"
#include "common/ResString.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/Prompts.h"
#include "printjob/transmit/PrintBusyGuard.h"

namespace {

constexpr const char* kColdZh = "喷头温度过%s，可能影响打印颜色,是否继续打印?";
constexpr const char* kColdEn =
    "The temperature of the nozzle is too %s, which may affect the printing color,Do you want to continue printing?";

std::string Fill(std::string text, const std::string& word)
{
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, word);
    return text;
}

}  // namespace

bool AnyBoardPointTypeDiffers(const std::vector<Cwinpcap*>& boards, int pointType)
{
    // The board's own number is one lower than pointType, so a board reading 2 matches pointType
    // 3. Null entries are skipped, and an empty list gives false.
    for (Cwinpcap* board : boards)
        if (board != nullptr && board->GetPointType() + 1 != pointType) return true;
    return false;
}

std::u16string ColdHeadQuestion()
{
    return PickLangTextFromStrings(Fill(kColdZh, "低"), Fill(kColdEn, "low"));
}

bool ConfirmNozzleTemperature(const NozzleTemperatureDeps& deps)
{
    if (deps.patternPrinting && deps.patternPrinting()) return true;
    if (!deps.anyHeadBelowMin || !deps.anyHeadBelowMin()) return true;
    std::optional<PrintBusyGuard> alarm;
    // Held in the optional so that the guard, once made, lives until the function returns, past
    // the answer to the message box.
    if (deps.window != nullptr && deps.errorAlarm != nullptr) alarm.emplace(*deps.window, *deps.errorAlarm, 1);
    const std::u16string text = ColdHeadQuestion();
    if (deps.log) deps.log(kColdHeadLogCode, platform::Utf16ToUtf8(text));
    // Without a message box nobody can consent, so a cold head refuses the job; a missing
    // temperature check above lets it through instead.
    if (!deps.messageBox) return false;
    return deps.messageBox(text, LoadResString(kWarningCaptionId),
                           platform::ui::MB_YESNO | platform::ui::MB_TOPMOST) ==
           platform::ui::IDYES;
}
