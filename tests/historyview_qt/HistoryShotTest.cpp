// The history dialog of every kind, the empty list and the ink statistics page as the operator
// sees them, in English and in Chinese, saved as screenshots (ZORVIK_SHOT_DIR, else /tmp).
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <string>

#include "QtTestSupport.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/writeback/ParmChangeRecord.h"
#include "codec/Decode.h"
#include "history/HistoryAppend.h"
#include "history/PrintHistoryAdministration.h"
#include "historyview/CPrintHistoryDlg.h"
#include "historyview/CPrintInkDlg.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/DialogControls.h"
#include "tests/boardlink/support/TestBoard.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using namespace platform::ui;

// Nothing here creates the directory from the environment, so one that does not exist shows up as
// a failed save in Shoot.
std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("ZORVIK_SHOT_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

// One screenshot to take. The two pointers are not owned, so the texts behind them must live until
// the last test has run.
struct Case {
    const char* kind;  // null: the ink page
    DialogLanguage language;
    bool filled;
    const char* file;
};

class HistoryShot : public ProgramFolderTest, public ::testing::WithParamInterface<Case> {
protected:
    // Writes three rows each of print, cleaning, warning and voltage history, one parameter change
    // and one ink count file. A failing ASSERT leaves only this function, and the test body goes
    // on.
    void Fill() {
        PrintHistoryAdministration store;
        PrintHistoryRecord job;
        // Row 1 carries Chinese texts and row 2 the cancel mark, so one picture shows both scripts
        // and a cancelled job. The areas come out as 1.5, 3 and 4.5.
        for (int i = 0; i < 3; ++i) {
            job = PrintHistoryRecord();
            job.StampTime();
            job.SetJobName(i == 1 ? "海报 poster.prn" : "banner " + std::to_string(i) + ".prn");
            job.cancelMark = i == 2 ? 'Y' : 'N';
            job.passCount = 4;
            job.area = 1.5 * (i + 1);
            job.length = 2.0;
            job.copiesDone = 3;
            job.copiesTotal = 4;
            job.hours = 0.25;
            job.bigDrops = 1e9;
            ASSERT_TRUE(store.AddRecord(job, true, "PrintHistory"));
            ASSERT_TRUE(AppendCleanHistoryRecord(CleanHistoryRecord(i == 1 ? "强力清洗" : "Normal cleaning", 12.5, 30)));
            ASSERT_TRUE(AppendWarnHistoryRecord(EventHistoryRecord(i == 1 ? "喷头温度过高" : "Paper out")));
            ASSERT_TRUE(AppendVoltageChangeRecord(VoltageChangeRecord(0, i + 1, i + 1, 40, 45)));
        }
        const ParmChangeRecord parm = MakeParmChangeRecord(1767225600, "步进补偿", 12.5);
        // The struct's raw bytes are the whole file, one record, which is why the test expects a
        // single row for this kind. Despite its name, the function's result is used as the path of
        // a file.
        ASSERT_TRUE(platform::WriteFile(GetParamChangeHistoryDir(), &parm, sizeof parm));
        ASSERT_TRUE(platform::MakeDirs(Data("temp")));
        const uint64_t counts[13] = {7, 1000000000, 0, 0, 2000000000, 0, 0, 0, 3000000000, 0, 0, 0, 4000000000};
        ASSERT_TRUE(platform::WriteFile(Data("temp/20260301"), counts, sizeof counts));
    }

    // Saves the picture first and checks it afterwards, so a failing check still leaves an image
    // to look at.
    void Shoot(Dialog& dialog, const char* file) {
        host.Sync(dialog);
        QWidget* window = host.WindowOf(dialog);
        ASSERT_NE(window, nullptr);
        qt_test::Pump(50);
        const QImage shot = qt_test::Grab(*window);
        EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath(file))));
        // The list shows: ink inside its rectangle beyond its ground.
        const UiRect r = dialog.GetDlgItem(1217)->GetRect();
        // The inset of 4 pixels on each side takes 8 off width and height and keeps the frame out
        // of the count. The ground colour is sampled 6 pixels in from the lower right corner, so
        // that spot must stay free of text. Both dialogs must give their list the id 1217.
        EXPECT_GT(qt_test::InkPixels(shot, QRect(r.left + 4, r.top + 4, r.Width() - 8, r.Height() - 8),
                                     qt_test::Rgb(shot, r.right - 6, r.bottom - 6)),
                  50);
    }

    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
};

// Fills the store if asked, then shows either the ink page or the history dialog, checks the row
// count and takes the shot.
TEST_P(HistoryShot, ShowsItsListWithTexts) {
    const Case& c = GetParam();
    PrintHistoryAdministration store;
    if (c.filled) {
        Fill();
        store.LoadRecords("PrintHistory");
    }
    if (c.kind == nullptr) {
        std::unique_ptr<Decode> codec = linktest::LoadBoardCodec();
        ASSERT_NE(codec, nullptr);
        // Declared after the codec it points to, so it is destroyed first.
        Cwinpcap board;
        board.SetCodec(codec.get());
        codec->setValue(board.GetMessage("板卡信息"), "m_big_count_per_L", 10.0);
        const ::MessageMap messages;
        CPrintInkDlg page(loop);
        page.SetBoards({&board});
        page.BindMessages(codec.get(), &messages);
        page.SetLanguage(c.language);
        ASSERT_TRUE(page.Create());
        page.ShowWindow(SW_SHOW);
        // Fill wrote one count file, which makes one row.
        EXPECT_EQ(page.GetDlgItemAs<ReportListControl>(CPrintInkDlg::IDC_INK_LIST)->GetItemCount(), 1);
        Shoot(page, c.file);
        page.DestroyWindow();
        return;
    }
    CPrintHistoryDlg dialog(loop, 10, 6.5, 4, &store, c.kind);
    dialog.SetLanguage(c.language);
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    const int rows = dialog.GetDlgItemAs<ReportListControl>(CPrintHistoryDlg::IDC_HISTORY_LIST)->GetItemCount();
    // An empty history is expected to have one row too, not zero.
    EXPECT_EQ(rows, c.filled ? (std::string(c.kind) == kParmChangeHistoryKind ? 1 : 3) : 1);
    host.Sync(dialog);
    // The title is expected to be the kind's own text in both languages.
    EXPECT_EQ(host.WindowOf(dialog)->windowTitle().toStdString(), c.kind);
    Shoot(dialog, c.file);
    dialog.DestroyWindow();
}

// Five kinds, the empty list and the ink page make seven cases per language, 14 in all.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    const std::pair<const char*, const char*> kinds[] = {{kPrintHistoryKind, "print"},
                                                         {kCleanHistoryKind, "clean"},
                                                         {kParmChangeHistoryKind, "parm"},
                                                         {kWarnHistoryKind, "warn"},
                                                         {kVoltageHistoryKind, "voltage"}};
    // Owns the file names that the cases point into, and is static so that they outlive this
    // function.
    static std::vector<std::string> names;
    // Growing the vector would move the strings and leave earlier c_str() pointers dangling. 14
    // names fit into 32; raise the number if cases are added beyond it.
    names.reserve(32);
    for (auto language : {DialogLanguage::English, DialogLanguage::Chinese}) {
        const std::string lang = language == DialogLanguage::English ? "en" : "zh";
        for (const auto& [kind, name] : kinds) {
            names.push_back("history_" + std::string(name) + "_" + lang + ".png");
            cases.push_back({kind, language, true, names.back().c_str()});
        }
        names.push_back("history_empty_" + lang + ".png");
        cases.push_back({kPrintHistoryKind, language, false, names.back().c_str()});
        names.push_back("ink_page_" + lang + ".png");
        cases.push_back({nullptr, language, true, names.back().c_str()});
    }
    return cases;
}

// Test names may hold only letters, digits and underscores, so the four characters of ".png" are
// cut off: history_print_en.png becomes history_print_en.
INSTANTIATE_TEST_SUITE_P(KindsAndLanguages, HistoryShot, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.size() - 4);
                         });

}  // namespace
