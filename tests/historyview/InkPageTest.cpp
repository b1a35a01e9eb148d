// The ink statistics page: the daily ink files between two dates, litres per colour and their
// totals, the date-order message, and "Manual modify" storing the drop volumes on board 0.
#include <gtest/gtest.h>

#include <memory>

#include "PythonExportReader.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/memory/BoardEepromAccess.h"
#include "boardlink/records/InkDayCounter.h"
#include "historyview/CPrintInkDlg.h"
#include "operations/settings/MachineGetters.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogControls.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/ScriptedPrompts.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "tests/boardlink/support/TestBoard.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using namespace platform::ui;
using Strings = std::vector<std::string>;

// The page on a headless loop, lent the codec and one board whose "板卡信息" holds the volumes
// Y 10, M 5, C 4, K 2.
class InkPage {
public:
    InkPage(Decode& codec, Cwinpcap& board, DialogLanguage language = DialogLanguage::English)
        : prompts(loop, script), page(loop, nullptr, &prompts) {
        const double volumes[] = {10, 5, 4, 2};
        _Message* info = board.GetMessage("板卡信息");
        for (size_t i = 0; i < 4; ++i) codec.setValue(info, CPrintInkDlg::kVolumeFields[i], volumes[i]);
        page.SetBoards({&board});
        page.BindMessages(&codec, &messages);
        page.SetLanguage(language);
    }
    ~InkPage() { page.DestroyWindow(); }

    ReportListControl& List() const { return *page.GetDlgItemAs<ReportListControl>(CPrintInkDlg::IDC_INK_LIST); }
    Strings Row(int row) const {
        Strings out;
        for (int k = 0; k < List().GetColumnCount(); ++k)
            out.push_back(platform::Utf16ToUtf8(row < 0 ? List().GetColumn(k).text : List().GetItemText(row, k)));
        return out;
    }
    Strings Keys() const {
        Strings out;
        for (int i = 0; i < List().GetItemCount(); ++i) out.push_back(Row(i)[0]);
        return out;
    }
    std::string Text(int id) const { return platform::Utf16ToUtf8(page.GetDlgItemText(id)); }
    // Each pick reloads the page; `endFirst` moves the end before the start, as a user moving
    // the range forward would, so no step leaves the end before the start.
    void PickDays(int startMonth, int startDay, int endMonth, int endDay, bool endFirst = false) {
        DialogInput input(page);
        if (endFirst) {
            ASSERT_TRUE(input.PickDate(CPrintInkDlg::IDC_END_DATE, DialogDateTime{2026, endMonth, endDay, 10, 0, 0}));
        }
        ASSERT_TRUE(input.PickDate(CPrintInkDlg::IDC_START_DATE, DialogDateTime{2026, startMonth, startDay, 10, 0, 0}));
        if (!endFirst) {
            ASSERT_TRUE(input.PickDate(CPrintInkDlg::IDC_END_DATE, DialogDateTime{2026, endMonth, endDay, 10, 0, 0}));
        }
    }
    std::vector<MessageBoxRequest> Boxes() const {
        std::vector<MessageBoxRequest> out;
        for (const auto& shown : script.Shown())
            if (shown.kind == ShownPrompt::Kind::MessageBox) out.push_back(shown.box);
        return out;
    }

    ::MessageMap messages;
    PlainUiLoop loop;
    ScriptedPrompts script;
    UiPrompts prompts;
    CPrintInkDlg page;
};

class InkPageTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        codec_ = linktest::LoadBoardCodec();
        ASSERT_NE(codec_, nullptr);
        board_.SetCodec(codec_.get());
        info_ = board_.GetMessage("板卡信息");
        ASSERT_NE(info_, nullptr);
        ASSERT_TRUE(platform::MakeDir(Data("temp")));
    }
    void WriteFixtures() { ASSERT_TRUE(RunExportReader("ink-fixtures", Data("temp"), Exe("reader.json")).isObject()); }

    std::unique_ptr<Decode> codec_;
    Cwinpcap board_;
    _Message* info_ = nullptr;
};

TEST_F(InkPageTest, TwoDaysListThoseDaysAndEqualPickersListEveryWholeFile) {
    WriteFixtures();
    InkPage ink(*codec_, board_);
    ASSERT_TRUE(ink.page.Create());
    ink.PickDays(3, 1, 3, 2);
    EXPECT_EQ(ink.Keys(), (Strings{"20260301", "20260302"}));
    // Y 1e9 big x 10 pL; M 2e9 big x 5 pL; C 3e9 middle x 4 pL; K 4e9 small x 2 pL.
    EXPECT_EQ(ink.Row(0), (Strings{"20260301", "7", "0.010000", "0.010000", "0.007787", "0.003234", "0.031021"}));
    EXPECT_EQ(ink.Row(1)[2], "0.020000");
    // The total edits keep two decimals, as every numeric edit of the page.
    EXPECT_EQ(ink.Text(CPrintInkDlg::kTotalEdits[0]), "0.03");
    EXPECT_EQ(ink.Text(CPrintInkDlg::kTotalEdits[1]), "0.02");
    EXPECT_NEAR(ink.page.Totals()[0], 0.03, 1e-12);
    ink.PickDays(3, 3, 3, 3, true);
    // The 105-byte "20260304" never shows; the unrelated 104-byte file shows with equal pickers.
    EXPECT_EQ(ink.Keys(), (Strings{"20260301", "20260302", "20260303", "notes"}));
    EXPECT_TRUE(ink.Boxes().empty());
}

TEST_F(InkPageTest, DayCounterFileOfOneColourGivesItsLitres) {
    {
        InkDayCounter counter;
        counter.Load(3);
        const uint64_t drops[3] = {1000000000, 0, 0};
        counter.AddDrops(0, drops);
        counter.Save();
    }
    InkPage ink(*codec_, board_);
    ASSERT_TRUE(ink.page.Create());  // the pickers start on today, where the counter wrote
    ASSERT_EQ(ink.List().GetItemCount(), 1);
    const Strings row = ink.Row(0);
    EXPECT_EQ(row[1], "3");
    EXPECT_EQ(row[2], "0.010000");
    EXPECT_EQ(row[3], "0.000000");
    EXPECT_EQ(row[6], "0.010000");
    EXPECT_EQ(ink.Text(CPrintInkDlg::kTotalEdits[0]), "0.01");
    EXPECT_DOUBLE_EQ(ink.page.Totals()[0], 0.01);
    EXPECT_EQ(ink.Text(CPrintInkDlg::kVolumeEdits[0]), "10");
}

TEST_F(InkPageTest, EndBeforeStartShowsTheMessageAndAnEmptyList) {
    WriteFixtures();
    InkPage ink(*codec_, board_, DialogLanguage::Chinese);
    ASSERT_TRUE(ink.page.Create());
    ink.PickDays(3, 1, 3, 2);
    ASSERT_EQ(ink.Text(CPrintInkDlg::kTotalEdits[0]), "0.03");
    ink.PickDays(3, 3, 3, 2);
    EXPECT_EQ(ink.List().GetItemCount(), 0);
    EXPECT_EQ(ink.Text(CPrintInkDlg::kTotalEdits[0]), "0.03");  // kept
    const auto boxes = ink.Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, u"起始日期晚于终止日期!");
    EXPECT_EQ(boxes.back().caption, u"错误");
    EXPECT_EQ(boxes.back().flags, MB_OKCANCEL | MB_TOPMOST);
}

TEST_F(InkPageTest, NoWholeDayFileGivesTheSingleRow) {
    const std::string partial(105, '\0');
    ASSERT_TRUE(platform::WriteFile(Data("temp/20260301"), partial.data(), partial.size()));
    InkPage ink(*codec_, board_);
    ASSERT_TRUE(ink.page.Create());
    EXPECT_EQ(ink.Keys(), (Strings{"暂无打印记录"}));
}

TEST_F(InkPageTest, ColumnsInBothLanguages) {
    struct Case {
        DialogLanguage language;
        Strings headers;
    };
    const Case cases[] = {
        {DialogLanguage::English, {"Date", "Board ID", "Y(L)", "M(L)", "C(L)", "K(L)", "All(L)"}},
        {DialogLanguage::Chinese, {"日期", "板卡ID", "Y消耗(L)", "M消耗(L)", "C消耗(L)", "K消耗(L)", "YMCK消耗(L)"}},
    };
    for (const Case& c : cases) {
        InkPage ink(*codec_, board_, c.language);
        ASSERT_TRUE(ink.page.Create());
        EXPECT_EQ(ink.Row(-1), c.headers);
        const int width = (ink.List().GetRect().Width() - 20) / 7;
        EXPECT_EQ(ink.List().GetColumnWidth(6), width);
    }
}

TEST_F(InkPageTest, EnterAndEscapeLeaveThePageOpenAndInkCorrectionDoesNothing) {
    WriteFixtures();
    InkPage ink(*codec_, board_);
    ASSERT_TRUE(ink.page.Create());
    ink.page.ShowWindow(SW_SHOW);
    const Strings before = ink.Keys();
    DialogInput input(ink.page);
    input.PressEnter();
    input.PressEscape();
    ASSERT_TRUE(input.Click(CPrintInkDlg::IDC_INK_CORRECTION));
    EXPECT_TRUE(ink.page.IsWindowVisible());
    EXPECT_NE(ink.page.GetSafeHwnd(), 0u);
    EXPECT_EQ(ink.Keys(), before);
    EXPECT_TRUE(ink.Boxes().empty());
}

TEST_F(InkPageTest, SpinArrowsStepTheirEditByATenthWithinRange) {
    InkPage ink(*codec_, board_);
    ASSERT_TRUE(ink.page.Create());
    DialogInput input(ink.page);
    ASSERT_TRUE(input.ClickSpin(CPrintInkDlg::kVolumeSpins[0], true));
    EXPECT_EQ(ink.Text(CPrintInkDlg::kVolumeEdits[0]), "10.1");
    ASSERT_TRUE(input.EnterText(CPrintInkDlg::kVolumeEdits[3], u"0.05"));
    ASSERT_TRUE(input.ClickSpin(CPrintInkDlg::kVolumeSpins[3], false));
    EXPECT_EQ(ink.Text(CPrintInkDlg::kVolumeEdits[3]), "0");
    // Only the edit changed: the field waits for "Manual modify".
    EXPECT_EQ(codec_->getParmentValue(info_, "m_big_count_per_L"), 10.0);
}

// "Manual modify" against a simulated board: the main window's side of request WM_USER+206
// writes the four fields to board 0's EEPROM.
class InkManualModifyTest : public simlink::BoardSimLinkTest {
protected:
    struct RequestWindow : MessageTarget {
        intptr_t HandleMessage(uint32_t message, uintptr_t, intptr_t) override {
            if (message != CPrintInkDlg::kWriteInkRequest) return 0;
            ++requests;
            WriteInkCountSettings(info, [this](_Message* msg, const std::string& name) { return access->WriteParameter(msg, name); });
            return 0;
        }
        _Message* info = nullptr;
        BoardEepromAccess* access = nullptr;
        int requests = 0;
    };

    void SetUp() override {
        BoardSimLinkTest::SetUp();
        StartBoard();
        motion_ = hostCodec_->create_msg_by_Name("运动控制");
        blockRead_ = hostCodec_->create_msg_by_Name("连续读取");
        info_ = link_.GetMessage("板卡信息");
        ASSERT_NE(info_, nullptr);
        access_.SetBoards({&link_});
        access_.SetCodec(hostCodec_.get());
        access_.SetSharedMessages(motion_, blockRead_);
        window_.info = info_;
        window_.access = &access_;
    }

    std::vector<uint8_t> BoardBytes(const char* field) {
        const int index = hostCodec_->getIndex(info_, field);
        const int address = hostCodec_->getParmStartByte(info_, index) - 1;
        std::vector<uint8_t> bytes;
        for (int i = 0; i < hostCodec_->getParmByteCount(info_, index); ++i)
            bytes.push_back(board_->EepromByte(uint32_t(address + i)));
        return bytes;
    }
    std::vector<uint8_t> MessageBytes(const char* field) {
        const int index = hostCodec_->getIndex(info_, field);
        const int address = hostCodec_->getParmStartByte(info_, index) - 1;
        return std::vector<uint8_t>(info_->rawbuf + address, info_->rawbuf + address + hostCodec_->getParmByteCount(info_, index));
    }

    BoardEepromAccess access_;
    _Message* motion_ = nullptr;
    _Message* blockRead_ = nullptr;
    _Message* info_ = nullptr;
    RequestWindow window_;
};

TEST_F(InkManualModifyTest, OnlyChangedVolumesAreSetAndTheBoardStoresThem) {
    InkPage ink(*hostCodec_, link_);
    ink.page.SetRequestWindow(ink.loop.RegisterWindow(&window_));
    ASSERT_TRUE(ink.page.Create());
    hostCodec_->AddMessageName("板卡信息");
    hostCodec_->Getparmnames("板卡信息");
    DialogInput input(ink.page);
    ASSERT_TRUE(input.EnterText(CPrintInkDlg::kVolumeEdits[0], u"12.5"));
    ASSERT_TRUE(input.EnterText(CPrintInkDlg::kVolumeEdits[2], u"4.0"));  // typed, but the stored value
    ASSERT_TRUE(input.Click(CPrintInkDlg::IDC_MANUAL_MODIFY));
    EXPECT_EQ(hostCodec_->Getparmnames("板卡信息"), (Strings{"m_big_count_per_L"}));
    EXPECT_DOUBLE_EQ(hostCodec_->getParmentValue(info_, "m_big_count_per_L"), 12.5);
    EXPECT_EQ(window_.requests, 1);
    for (const char* field : CPrintInkDlg::kVolumeFields) EXPECT_EQ(BoardBytes(field), MessageBytes(field)) << field;
    // The reload shows the stored value.
    EXPECT_EQ(ink.Text(CPrintInkDlg::kVolumeEdits[0]), "12.5");
}

}  // namespace
