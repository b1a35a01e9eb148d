// The head temperature dialog: the grid of head rows, which board and field each head reads,
// the once-a-second refresh, and Apply.
#include <gtest/gtest.h>

#include <memory>

#include "codec/Decode.h"
#include "platform/ui/DialogInput.h"
#include "settings/HeadTempDlg.h"
#include "shell/MainDialogRequests.h"
#include "shell/ShellPrompts.h"
#include "tests/settings/WizardFixture.h"

namespace wizard_test {
namespace {

using namespace platform::ui;

// The rows are the heads divided by the columns, rounded up, plus one: 8 heads in 2 columns give 4
// + 1 = 5, and 1 head in 3 columns gives 1 + 1 = 2. Among these cases the multiples of 4 take two
// columns and the others three.
TEST(HeadTemperatureRules, GridOfHeadRows) {
    struct Case {
        int heads, columns, rows;
    };
    for (const Case c : {Case{4, 2, 3}, Case{6, 3, 3}, Case{8, 2, 5}, Case{2, 3, 2}, Case{1, 3, 2}}) {
        SCOPED_TRACE(c.heads);
        const HeadRowGrid g = HeadTemperatureGrid(c.heads);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.rows, c.rows);
    }
}

// The call turns a socket number counted over all boards into one within its board. With 4 sockets
// on each of two boards, 6 lies past the first 4, so it is board 1 and 6 - 4 = 2. From 8 on no
// board has the socket: the result is -1 and the number stays as it was.
TEST(HeadTemperatureRules, SocketToBoard) {
    struct Case {
        int socket, board, local;
    };
    for (const Case c : {Case{0, 0, 0}, Case{3, 0, 3}, Case{4, 1, 0}, Case{6, 1, 2}, Case{8, -1, 8}, Case{9, -1, 9}}) {
        SCOPED_TRACE(c.socket);
        // A copy, because the call writes the local number back into its argument.
        int s = c.socket;
        EXPECT_EQ(FindBoardOfSocket({4, 4}, s), c.board);
        EXPECT_EQ(s, c.local);
    }
}

class HeadTemperature : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        // Both boards share one codec, so SetTemperature can write to either of them.
        second_.SetCodec(messages_->GetCodec());
        shell::SetShellPrompts(prompts_.get());
    }
    void TearDown() override {
        shell::SetShellPrompts(nullptr);
        WizardTest::TearDown();
    }
    void SetTemperature(Cwinpcap& board, int channel, double t) {
        messages_->GetCodec()->setValue(board.GetMessage("电压状态"), "m_temperature" + std::to_string(channel), t);
    }
    // perBoard holds the number of sockets on each board and map the socket of each head. Boards
    // and messages are set before Create, and the tests read the rows right afterwards without a
    // tick.
    std::unique_ptr<CPrinterWendu> Open(int heads, std::vector<int> perBoard, std::vector<int> map,
                                        std::vector<Cwinpcap*> boards) {
        auto dlg = std::make_unique<CPrinterWendu>(loop_, heads, std::move(perBoard), std::move(map));
        dlg->SetLanguage(DialogLanguage::English);
        dlg->SetBoards(boards);
        dlg->SetOwnerWindow(mainHandle_);
        dlg->BindMessages(messages_->GetCodec(), messages_->GetMap());
        EXPECT_TRUE(dlg->Create());
        return dlg;
    }
    std::string RowText(CPrinterWendu& d, size_t i) { return Text(d.Row(i), CHorizontalCalibrationGroup::IDC_EDIT); }
    Cwinpcap second_;
};

TEST_F(HeadTemperature, EachHeadReadsItsBoardAndChannel) {
    for (int ch = 0; ch < 4; ++ch) {
        SetTemperature(board_, ch, 20 + ch);
        SetTemperature(second_, ch, 30 + ch);
    }
    SetTemperature(second_, 2, 35.5);
    // Head 1 has socket 2 on the first board and reads 22. Head 7 has socket 5, which is 5 - 4 = 1
    // on the second board, and reads 31.
    auto dlg = Open(8, {4, 4}, {0, 2, 3, 1, 4, 6, 7, 5}, {&board_, &second_});
    ASSERT_EQ(dlg->RowCount(), 8u);
    EXPECT_EQ(RowText(*dlg, 0), "20");
    EXPECT_EQ(RowText(*dlg, 1), "22");
    EXPECT_EQ(RowText(*dlg, 5), "35.5");  // map entry 6: board 1, "m_temperature2"
    EXPECT_EQ(RowText(*dlg, 7), "31");
    EXPECT_EQ(Text(dlg->Row(3), CHorizontalCalibrationGroup::IDC_LABEL), "H4 Tem(℃)");
    // A row only shows a reading, so it takes no input.
    EXPECT_FALSE(dlg->Row(0).IsWindowEnabled());
}

TEST_F(HeadTemperature, SocketBeyondEveryBoardShowsNotAvailable) {
    SetTemperature(board_, 1, 40);
    // The one board has 8 sockets: socket 1 lies on it, socket 9 does not.
    auto dlg = Open(2, {8}, {1, 9}, {&board_});
    EXPECT_EQ(RowText(*dlg, 0), "40");
    EXPECT_EQ(RowText(*dlg, 1), "n/a");
}

TEST_F(HeadTemperature, ChangedReadingShowsWithinOneTick) {
    SetTemperature(board_, 0, 25);
    auto dlg = Open(1, {1}, {0}, {&board_});
    EXPECT_EQ(RowText(*dlg, 0), "25");
    SetTemperature(board_, 0, 41.5);
    // The new reading reaches the row through the refresh timer, so one period must pass first.
    Tick(CPrinterWendu::kRefreshMs);
    EXPECT_EQ(RowText(*dlg, 0), "41.5");
}

TEST_F(HeadTemperature, ApplyWritesChangesOnlyAndAlwaysAsksForTheSend) {
    SetEeprom("m_tm", 30);
    SetEeprom("m_min", 20);
    SetEeprom("m_max", 38);
    // Storing the start values counts as changes too; taking them out here leaves only what the
    // dialog writes.
    TakeChanged();
    auto dlg = Open(1, {1}, {0}, {&board_});
    DialogInput input(*dlg);
    ASSERT_TRUE(input.Click(CPrinterWendu::IDC_APPLY));
    EXPECT_TRUE(TakeChanged().empty());
    EXPECT_EQ(mainDialog_.Count(request::kApplySettings), 1u);
    ASSERT_TRUE(input.EnterText(CPrinterWendu::IDC_MAX, u"39"));
    ASSERT_TRUE(input.Click(CPrinterWendu::IDC_APPLY));
    // Only the maximum moved, from 38 to 39, so the other two values are not written again.
    EXPECT_EQ(TakeChanged(), std::vector<std::string>{"m_max"});
    EXPECT_EQ(Eeprom("m_max"), 39);
    EXPECT_EQ(mainDialog_.Count(request::kApplySettings), 2u);
}

TEST_F(HeadTemperature, ClosingDiscardsUnappliedEdits) {
    SetEeprom("m_tm", 30);
    TakeChanged();
    {
        // The dialog is destroyed at the end of this block, before the checks, so a write made
        // while it goes away would be seen too.
        auto dlg = Open(1, {1}, {0}, {&board_});
        DialogInput input(*dlg);
        ASSERT_TRUE(input.EnterText(CPrinterWendu::IDC_TARGET, u"35"));
        input.Close();
    }
    EXPECT_TRUE(TakeChanged().empty());
    EXPECT_EQ(Eeprom("m_tm"), 30);
    EXPECT_EQ(mainDialog_.Count(request::kApplySettings), 0u);
}

}  // namespace
}  // namespace wizard_test
