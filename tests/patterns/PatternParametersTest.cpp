// The pattern settings with their defaults, the overlap count file and the head colour list, read
// through a window's store over a simulated board.
#include <gtest/gtest.h>

#include "codec/Decode.h"
#include "tests/mainwindow/QuenloFixture.h"

namespace quenlotest {
namespace {

// Each test here writes a raw value or a small text file and then checks what the window's getters
// make of it. SetUp starts one simulated board and builds the window but starts none of the
// window's threads, so the tests read and change the store directly from the test thread. Set puts
// numbers into the settings message behind the store, and WriteExeFile supplies the files read by
// the overlap count and the printer test switch.
class PatternParameters : public QuenloTest {
protected:
    void SetUp() override
    {
        QuenloTest::SetUp();
        WriteExeFile("board.txt", "1");
        StartBoards(1);
        window_ = MakeWindow();
    }
    // Writes through the codec straight into the store's settings message, so a getter meets the
    // raw number. An unknown key has a negative index and fails before setValue is reached. The
    // asserts leave only this helper; the calling test carries on.
    void Set(const char* key, double value)
    {
        _Message* settings = window_->Store().FindMessage("EEPROM设置");
        ASSERT_NE(settings, nullptr);
        ASSERT_GE(window_->Messages().GetCodec()->getIndex(settings, key), 0) << key;
        window_->Messages().GetCodec()->setValue(settings, key, value);
    }
};

TEST_F(PatternParameters, SettingsGiveTheirDefaults)
{
    CParamStore& store = window_->Store();
    struct Case {
        const char* key;
        double value;
        double expected;
        double (CParamStore::*get)();
    };
    // Several rows sit on either side of a limit: 250 is returned as it is, while 251 falls back
    // to 57. For the width, 254 and 256 are kept and 255 gives 50, so 255 is a single rejected
    // value and not an upper bound.
    const Case cases[] = {
        {"m_printer_test_nozzle_count", 30, 40, &CParamStore::GetPrinterTestNozzleCount},
        {"m_printer_test_nozzle_count", 7, 8, &CParamStore::GetPrinterTestNozzleCount},
        {"m_printer_test_nozzle_count", 201, 20, &CParamStore::GetPrinterTestNozzleCount},
        {"m_printer_test_nozzle_count", 0, 20, &CParamStore::GetPrinterTestNozzleCount},
        {"m_printer_test_nozzle_count", 300, 20, &CParamStore::GetPrinterTestNozzleCount},
        {"m_hor_calibration_number", 21, 21, &CParamStore::GetHorCalibrationNumber},
        {"m_hor_calibration_number", 20, 20, &CParamStore::GetHorCalibrationNumber},
        {"m_hor_calibration_number", 251, 57, &CParamStore::GetHorCalibrationNumber},
        {"m_hor_calibration_number", 250, 250, &CParamStore::GetHorCalibrationNumber},
        {"m_vertical_number", 0, 1, &CParamStore::GetVerticalNumber},
        {"m_vertical_number", 255, 1, &CParamStore::GetVerticalNumber},
        {"m_vertical_number", 3, 3, &CParamStore::GetVerticalNumber},
        {"m_printer_test_width", 255, 50, &CParamStore::GetPrinterTestWidth},
        {"m_printer_test_width", 0, 50, &CParamStore::GetPrinterTestWidth},
        {"m_printer_test_width", 80, 80, &CParamStore::GetPrinterTestWidth},
        {"m_printer_test_width", 254, 254, &CParamStore::GetPrinterTestWidth},
        {"m_printer_test_width", 256, 256, &CParamStore::GetPrinterTestWidth},
        {"m_printer_test_width", 300, 300, &CParamStore::GetPrinterTestWidth},  // wider than 254 mm stays wider
        {"m_printer_test_width", 65535, 50, &CParamStore::GetPrinterTestWidth},  // a blank field
    };
    // All rows share one store, so each Set overwrites what the row before left under the same
    // key.
    for (const Case& c : cases) {
        Set(c.key, c.value);
        EXPECT_EQ((store.*c.get)(), c.expected) << c.key << " " << c.value;
    }
    // Codes 0 and 4 both give opaque black; 1, 2 and 3 give cyan, magenta and yellow as ARGB.
    const std::pair<double, uint32_t> colours[] = {
        {0, 0xFF000000u}, {1, 0xFF00FFFFu}, {2, 0xFFFF00FFu}, {3, 0xFFFFFF00u}, {4, 0xFF000000u}};
    for (auto [code, argb] : colours) {
        Set("m_hor_color", code);
        Set("m_step_color", code);
        EXPECT_EQ(store.GetHorColor(), argb) << code;
        EXPECT_EQ(store.GetStepPatternColor(), argb) << code;
    }
}

TEST_F(PatternParameters, OverlapCountFileAndPrinterTestSwitch)
{
    const std::pair<const char*, int> cases[] = {{"0", 30}, {"500", 30}, {"-5", 30}, {"abc", 30}, {"40", 40}, {"200", 200}};
    for (auto [text, count] : cases) {
        WriteExeFile("OVERLAPCALIBRATIONCOUNT.txt", text);
        window_->ReadOverlapCalibrationCount();
        EXPECT_EQ(window_->Canvas().m_overlapCount, count) << text;
    }
    // The last case left the count at 200, so reading 30 here shows that a missing file resets the
    // count instead of leaving the old one.
    std::remove(Exe("OVERLAPCALIBRATIONCOUNT.txt").c_str());
    window_->ReadOverlapCalibrationCount();
    EXPECT_EQ(window_->Canvas().m_overlapCount, 30);

    // The same store is asked three times, with no file, with "1" and with "2"; the answer has to
    // follow the file at each call, so a value cached at the first call would fail here.
    EXPECT_FALSE(window_->Store().IsPrinterTestEnabled());
    WriteExeFile("m_printer_test.txt", "1");
    EXPECT_TRUE(window_->Store().IsPrinterTestEnabled());
    WriteExeFile("m_printer_test.txt", "2");
    EXPECT_FALSE(window_->Store().IsPrinterTestEnabled());
}

TEST_F(PatternParameters, HeadColoursReverseTheInkSequence)
{
    constexpr uint32_t Y = 0xFFFFFF00u, M = 0xFFFF00FFu, C = 0xFF00FFFFu, K = 0xFF000000u;
    // Entry i of the list is {K, C, M, Y}[sequence[i]]: the sequence {1, 0, 3, 2} gives C, K, Y,
    // M.
    const std::pair<std::array<int, 4>, std::array<uint32_t, 4>> cases[] = {
        {{0, 1, 2, 3}, {K, C, M, Y}},
        {{3, 2, 1, 0}, {Y, M, C, K}},
        {{1, 0, 3, 2}, {C, K, Y, M}},
    };
    const int first = window_->Store().GetFirstHeadIndex();
    for (const auto& [sequence, colours] : cases) {
        // Four channels belong to a head, so a first head of 1 would write m_ink_sequence4 to
        // m_ink_sequence7. The list starts with the first head's colours, hence the plain index i
        // in the checks below.
        for (int i = 0; i < 4; ++i) Set(("m_ink_sequence" + std::to_string(4 * first + i)).c_str(), sequence[size_t(i)]);
        window_->BuildHeadColorList();
        const std::vector<uint32_t> list = window_->GetHeadColorList();
        ASSERT_EQ(list.size(), size_t(4 * window_->Store().GetModelHeadCount()));
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(list[i], colours[i]) << sequence[0] << sequence[1] << " entry " << i;
    }
}

}  // namespace
}  // namespace quenlotest
