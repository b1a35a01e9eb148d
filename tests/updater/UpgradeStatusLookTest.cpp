// The status text's look in the model: its 15-point font from the start, and red (COLORREF
// 0x0000FF) exactly while a worker's latest text is the success text of the language in use.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/common/LangModeGuard.h"
#include "tests/updater/UpgradeDialogFixture.h"
#include "updater/UpgradeWorkerLink.h"

namespace {

using Dlg = CBoardUpgradeDlg;

TEST_F(UpgradeDialogTest, TheStatusHasItsFontAndIsRedOnlyWhileItShowsTheSuccessText)
{
    LangModeGuard english(true);
    Open();
    const auto font = OnUi([&] { return dialog_->GetDlgItem(Dlg::IDC_STATUS)->GetFont(); });
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->face, "Microsoft Sans Serif");
    EXPECT_EQ(font->points, 15);
    EXPECT_EQ(font->weight, 400);

    struct Case {
        const char* text;
        std::optional<uint32_t> colour;
    };
    const Case cases[] = {{"upgrade success", 0x0000FFu}, {"upgrade failed", std::nullopt},
                          {"升级成功", std::nullopt},        {"upgrade success", 0x0000FFu},
                          {"Upgrade waveform", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // As a worker sends it, from its own thread.
        const std::u16string text = platform::Utf8ToUtf16(c.text);
        dialog_->SendMessage(UpgradeWorkerLink::kMsgStatus, 0, reinterpret_cast<intptr_t>(&text));
        EXPECT_EQ(Status(), c.text);
        EXPECT_EQ(OnUi([&] { return dialog_->GetDlgItem(Dlg::IDC_STATUS)->GetTextColor(); }), c.colour);
    }
}

}  // namespace
