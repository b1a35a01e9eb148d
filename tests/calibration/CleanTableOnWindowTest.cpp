// The cleaning procedure page in the setup wizard of a main window over a simulated board: a
// procedure copied onto another and the page's OK reach the board's EEPROM, and an independent
// reader of the board's image (tests/calibration/clean_table_reader.py) finds every step again,
// across the reserved gap of the image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boardlink/cleaning/CleanStep.h"
#include "calibration/CCleanConfigWnd.h"
#include "calibration/CleanConfigPage.h"
#include "platform/ui/DialogInput.h"
#include "tests/calibration/CleanTableSteps.h"
#include "tests/settings/WizardOnWindowFixture.h"

namespace quenlotest {
namespace {

using namespace platform::ui;

constexpr uint32_t kImageBytes = 9728;

class CleanTableOnWindow : public WizardOnWindowFixture {
protected:
    std::vector<uint8_t> BoardImage() override { return MainBoardImage(1); }
    void RegisterPages(WizardPageRegistry& registry) override { RegisterCleanConfigPage(registry); }

    std::vector<uint8_t> ImageOfBoard() const {
        std::vector<uint8_t> image(kImageBytes);
        for (uint32_t a = 0; a < kImageBytes; ++a) image[a] = uint8_t(sims_[0]->EepromByte(a));
        return image;
    }
};

TEST_F(CleanTableOnWindow, ACopiedProcedureAndOkReachTheBoardAsAnIndependentReaderFindsThem) {
    std::vector<std::vector<CleanStep>> expected;
    ASSERT_TRUE(ui_->Loop().Send([&] {
        // What the start-up read does: the names of the model's procedures, the table from the image.
        window_->LoadCleanProcedureNames();
        window_->Cleaning().ReadCleaningConfig(false);
        CleanProcedureTable& table = window_->GetCleanProcedureTable();
        ASSERT_GE(table.size(), 3u);
        table[0] = VariedSteps();
        table[1].clear();
        expected.assign(table.begin(), table.end());
        expected[1] = expected[0];  // what the paste below makes
        host_->ShowConfigWnd(CConfigWnd::kCleanPage);
        Dialog& page = *host_->Wizard()->GetPage(CConfigWnd::kCleanPage);
        DialogInput input(page);
        ASSERT_TRUE(input.SelectItem(CCleanConfigWnd::IDC_PROCEDURES, 0));
        ASSERT_TRUE(input.Click(CCleanConfigWnd::IDC_COPY));
        ASSERT_TRUE(input.SelectItem(CCleanConfigWnd::IDC_PROCEDURES, 1));
        ASSERT_TRUE(input.Click(CCleanConfigWnd::IDC_PASTE));
        ASSERT_TRUE(input.Click(IDOK));
    }));
    // Two procedures of sixty records run from byte 1100 past the reserved bytes 2289 to 3988.
    size_t records = 0;
    for (const auto& steps : expected) records += steps.size();
    ASSERT_GT(1100 + 11 * records, 2289u);

    // The page hands the table over from a worker, the window encodes it into its image and the
    // write queue takes the changed bytes to the board: wait for the board to hold that image.
    auto windowImage = [&] {
        std::vector<uint8_t> image;
        ui_->Loop().Send([&] {
            const _Message* settings = window_->Messages().GetMap()->at("EEPROM设置");
            image.assign(settings->rawbuf, settings->rawbuf + kImageBytes);
        });
        return image;
    };
    EXPECT_TRUE(Eventually([&] {
        const std::vector<uint8_t> wanted = windowImage(), board = ImageOfBoard();
        // The table's bytes: the second procedure's 48th record moves past the reserved range, to
        // 3995; its last 13 records and the empty procedures' counts follow.
        const size_t end = 3995 + 13 * 11 + 4 * (expected.size() - 2);
        return wanted[1100] == 60 && std::equal(board.begin() + 1100, board.begin() + 2285, wanted.begin() + 1100) &&
               std::equal(board.begin() + 3995, board.begin() + long(end), wanted.begin() + 3995);
    }, 120));

    const Json::Value read = ReadCleanTable(ImageOfBoard(), Exe(), expected.size());
    ASSERT_EQ(read.size(), expected.size());
    for (size_t p = 0; p < expected.size(); ++p) ExpectSameSteps(read[Json::ArrayIndex(p)], expected[p], int(p));
}

}  // namespace
}  // namespace quenlotest
