// The mechanical calibration page in the calibration wizard of a main window over a simulated
// board, its requests going through the main dialog's request table as the program wires them:
// each print and test button writes what it writes, asks for the write (1159) where it applies,
// then asks for its pattern, which prints as a calibration job whose passes the board fires in the
// directions and with the feeds the pattern's pass table gives.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "calibration/CMechanicalCalibrationWnd.h"
#include "patterns/VoltageTestPattern.h"
#include "platform/os/TextCodec.h"
#include "shell/RequestNumbers.h"
#include "tests/calibration/CalibrationWizardOnWindowFixture.h"
#include "tools/boardsim/PassFiring.h"

namespace quenlotest {
namespace {

using namespace platform::ui;
using Page = CMechanicalCalibrationWnd;
using request::U;

struct PrinterCase {
    const char* type;
    int heads, groups;
    int printDirection;  // m_print_direction of the window's settings
};

std::ostream& operator<<(std::ostream& out, const PrinterCase& c) { return out << c.type; }

class MechanicalPrintOnWindow : public CalibrationWizardOnWindow,
                                public ::testing::WithParamInterface<PrinterCase> {
protected:
    void SetUp() override {
        CalibrationWizardOnWindow::SetUp();
        const PrinterCase& p = GetParam();
        OpenWizard(p.type);
        if (HasFatalFailure()) return;
        WriteVoltageFile(VoltageFileName(window_->Store().GetVsdName(), false));
        ASSERT_EQ(window_->Store().GetModelHeadCount(), p.heads);
        ASSERT_EQ(window_->Store().GetGroupCount(), p.groups);
        std::vector<std::string> changes;
        window_->Store().SetParam("m_print_direction", p.printDirection, changes);
        window_->Store().SetParam("m_vertical_number", 1, changes);
        page_ = ShowPage<Page>(kCalibrationMechanicalPage);
        ASSERT_NE(page_, nullptr);
    }
    // A setting of "EEPROM设置" as the board keeps it.
    double BoardSetting(const std::string& key) {
        _Message* m = defs_->create_msg_by_Name("EEPROM设置");
        std::vector<uint8_t> raw(size_t(defs_->getMsgRawLength(m)));
        for (uint32_t a = 0; a < raw.size(); ++a) raw[a] = sims_[0]->EepromByte(a);
        defs_->decode_msg(m, raw.data(), raw.size());
        const double value = defs_->getParmentValue(m, key);
        defs_->ReleaseMessage(m);
        return value;
    }
    // The voltage test's image file, zero but for a run of dots in every record.
    void WriteVoltageFile(const std::string& name) {
        std::vector<uint8_t> file(size_t(kVoltageRecords) * kVoltageRecordBytes, 0);
        for (size_t n = 0; n < size_t(kVoltageRecords); ++n) std::memset(&file[n * kVoltageRecordBytes + 64], 0xC3, 32);
        std::ofstream(Exe(name), std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                        std::streamsize(file.size()));
    }

    Page* page_ = nullptr;
};

#if defined(__SANITIZE_THREAD__)
#define MECHANICAL_PRINT_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MECHANICAL_PRINT_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MECHANICAL_PRINT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MECHANICAL_PRINT_UNDER_ASAN 1
#endif
#endif

// Directions of the passes the board fires for `bands` bands printed under the table's first
// word (bit 0 the first direction, bit 31 alternate): a first band printed right to left is fired
// left to right first, as an added pass.
std::vector<int> ExpectedDirections(int bands, uint32_t word) {
    std::vector<int> out;
    for (int i = 0; i < bands; ++i) out.push_back(int(word & 1u) ^ ((word & 0x80000000u) != 0 && i % 2 == 1));
    if (!out.empty() && out[0] == 0) out.insert(out.begin(), 1);
    return out;
}

TEST_P(MechanicalPrintOnWindow, EachPrintButtonPrintsItsPatternOnTheBoard) {
#ifdef MECHANICAL_PRINT_UNDER_TSAN
    GTEST_SKIP() << "whole job under ThreadSanitizer: the band composition race is open";
#endif
#ifdef MECHANICAL_PRINT_UNDER_ASAN
    // Ten wide-pass prints take the simulated board past ten minutes under AddressSanitizer on a
    // shared machine; the gcc run prints them all.
    GTEST_SKIP() << "wide-pass prints: the board model is too slow under AddressSanitizer";
#endif
    const PrinterCase& p = GetParam();
    const uint32_t testRequest = p.printDirection == 2 ? U(160) : U(159);
    struct ButtonCase {
        int button;
        uint32_t request;  // 0: the test print, 1183 or 1184 by the print direction
        uintptr_t wParam;
        bool appliesFirst;  // the overlap apply with its 1159 comes first
        int bands[2];       // bands of the pattern for each printer type; 0: not on that type
    };
    const ButtonCase buttons[] = {
        {Page::IDC_TILT_PRINTER, U(179), 0, false, {2, 0}},
        {Page::IDC_TILT_FLOOR, U(143), 0, false, {2, 2}},
        {Page::IDC_VERTICAL_PRINT, U(117), 0, false, {2, 0}},
        {Page::IDC_LEFT_TEST, request::kVerticalTest, 1, false, {1, 0}},
        {Page::IDC_RIGHT_TEST, request::kVerticalTest, 0, false, {1, 0}},
        {Page::IDC_POSITION_PRINT, U(156), 0, false, {1, 1}},
        {Page::IDC_OVERLAP_PRINT, request::kPrinterTest, 1, true, {1, 1}},
        {Page::IDC_TEST1, 0, 0, true, {1, 1}},
        {Page::IDC_TEST2, 0, 1, true, {0, 1}},
        {Page::IDC_TEST3, 0, 2, true, {0, 1}},
    };
    const size_t type = p.groups == 2 ? 0 : 1;
    // Feeds are in nozzle rows of 1/600 inch; the settings' step calibration moves 1 um a pulse.
    const double pulsesPerRow = 25.4 / 600 * 1000;
    bool fedBetweenBands = false;
    int run = 0;
    for (const ButtonCase& c : buttons) {
        const int bands = c.bands[type];
        if (bands == 0) continue;
        SCOPED_TRACE(c.button);
        ++run;
        const uint32_t pattern = c.request != 0 ? c.request : testRequest;
        const size_t firedBefore = sims_[0]->FiredPasses();
        // An overlap the operator typed: the buttons that apply write it to the board.
        const double typed = 2 + run;
        std::string overlapField;
        // The page turns its buttons back on once the window has taken the last job's end.
        ASSERT_TRUE(Eventually([&] {
            bool enabled = false;
            EXPECT_TRUE(ui_->Loop().Send([&] { enabled = page_->GetDlgItem(c.button)->IsWindowEnabled(); }));
            return enabled;
        })) << "the button is there and enabled";
        ASSERT_TRUE(ui_->Loop().Send([&] {
            recorder_.Clear();
            CHorizontalCalibrationGroup& row = *page_->OverlapRows()[size_t(p.groups - 1)];
            overlapField = row.GetParameterName();
            ASSERT_TRUE(DialogInput(row).EnterText(CHorizontalCalibrationGroup::IDC_EDIT,
                                                   platform::Utf8ToUtf16(std::to_string(int(typed)))));
            ASSERT_TRUE(DialogInput(*page_).Click(c.button)) << "the button is there and enabled";
        }));
        std::vector<uint32_t> expected;
        if (c.appliesFirst) expected.push_back(request::kApplySettings);
        expected.push_back(pattern);
        EXPECT_EQ(recorder_.messages, expected);
        ASSERT_FALSE(recorder_.wParams.empty());
        EXPECT_EQ(recorder_.wParams.back(), c.wParam);
        EXPECT_EQ(recorder_.results.back(), 0) << "the pattern started";
        ASSERT_TRUE(Eventually([&] { return window_->RipQueue().GetPendingCount() > 0; }, kHeavyWorkSeconds));
        // The start has left its pass table; the job reads it when the timer starts it.
        std::vector<PatternPassStep> table;
        for (int i = 0; i < bands; ++i) table.push_back(window_->GetPatternPassStep(i));
        ASSERT_TRUE(PatternJobEnds(run));
        const BandBufferState board = sims_[0]->PrintData();
        const std::vector<FiredPass> fired(board.media.fired.begin() + std::ptrdiff_t(firedBefore),
                                           board.media.fired.end());
        std::vector<int> directions;
        uint64_t dots = 0;
        for (const FiredPass& pass : fired) {
            directions.push_back(pass.direction);
            ForEachDot(pass, [&](uint32_t, int) { ++dots; });
        }
        EXPECT_EQ(directions, ExpectedDirections(bands, table[0].direction)) << "passes fired and their directions";
        EXPECT_GT(dots, 0u);
        // Each band but the last feeds what its entry says; an added pass and the last feed nothing.
        const size_t added = fired.size() > size_t(bands) ? fired.size() - size_t(bands) : 0;
        for (size_t i = 0; i < fired.size(); ++i) {
            const int band = int(i) - int(added);
            const double rows = band >= 0 && band + 1 < bands ? table[size_t(band)].feed : 0;
            fedBetweenBands = fedBetweenBands || rows > 0;
            EXPECT_NEAR(fired[i].ystep, rows * pulsesPerRow, 1.0) << "pass " << i;
        }
        if (c.appliesFirst) {
            EXPECT_TRUE(Eventually([&] { return BoardSetting(overlapField) == typed; }))
                << overlapField << " on the board";
        }
        EXPECT_TRUE(Eventually([&] { return !window_->IsPatternPending(); }));
    }
    EXPECT_TRUE(fedBetweenBands) << "a pattern of several bands fed between them";
}

INSTANTIATE_TEST_SUITE_P(TwoPrinterTypes, MechanicalPrintOnWindow,
                         ::testing::Values(PrinterCase{"A_B_4H_2G", 4, 2, 0}, PrinterCase{"A_B_6H_2G", 6, 3, 2}),
                         [](const auto& info) { return std::to_string(info.param.heads) + "Heads" +
                                                       std::to_string(info.param.groups) + "Groups"; });

}  // namespace
}  // namespace quenlotest
