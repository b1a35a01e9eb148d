// What the canvas takes from the store: the work-printer step's head count, channel names and
// 8C1G flag, and the calibration dot code that becomes the alpha of the mark pixels.
#include "boardlink/records/CanvasPrinterSettings.h"
#include "boardlink/records/CDrawCanvas.h"
#include "common/LangText.h"
#include "platform/gfx/Bitmap.h"
#include "tests/boardlink/support/StoreTestSupport.h"

using namespace storetest;

namespace {

class CanvasPrinterSettings : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        wasEnglish_ = g_englishMode.load();
        g_englishMode = true;
    }
    void TearDown() override
    {
        g_englishMode = wasEnglish_.load();
        StoreTest::TearDown();
    }
    std::atomic<bool> wasEnglish_{false};
    CDrawCanvas canvas_;
};

TEST_F(CanvasPrinterSettings, WorkPrinterStepFillsTheCanvas)
{
    WriteExeFile("printerdef.txt", "A_B_2H_1G;X_Y_8H_8C1G_Y_M_C_K_LC_LM_W_V");
    WriteExeFile("m_printer_select_mode.txt", "1");  // H1 to H7
    CParamStore& s = Make();
    Set("m_printer_type", 1);
    MainWindowHeadCounts counts;
    const WString text = ApplyWorkPrinterSettings(s, true, nullptr, counts, canvas_);
    EXPECT_EQ(text, u"H1 to H7");
    EXPECT_EQ(counts.workHeadCount, 7);
    EXPECT_EQ(canvas_.m_headCount, 7);
    EXPECT_EQ(canvas_.m_colorNames,
              (std::vector<CString>{u"Y", u"M", u"C", u"K", u"LC", u"LM", u"W", u"V"}));
    EXPECT_EQ(canvas_.m_is8C1G, 1);

    // Another type: the canvas follows, the names fall back to Y, M, C, K and the flag clears.
    s.ResetPrinterTypeCache();
    Set("m_printer_type", 0);
    WriteExeFile("m_printer_select_mode.txt", "0");
    ApplyWorkPrinterSettings(s, true, nullptr, counts, canvas_);
    EXPECT_EQ(canvas_.m_headCount, 2);
    EXPECT_EQ(canvas_.m_colorNames, (std::vector<CString>{u"Y", u"M", u"C", u"K"}));
    EXPECT_EQ(canvas_.m_is8C1G, 0);
}

TEST_F(CanvasPrinterSettings, CalibrationDotCodeIsTheMarkAlpha)
{
    CParamStore& s = Make();
    const struct {
        double setting;
        int code;
    } rows[] = {{0, 255}, {1, 238}, {2, 221}, {3, 255}, {255, 255}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.setting);
        Set("m_calibration_point_type", r.setting);
        EXPECT_EQ(RefreshCalibrationDotCode(s, canvas_), r.code);
        EXPECT_EQ(canvas_.m_dotCode, r.code);
        // The single mark pixel of the first scale mark carries it.
        canvas_.SetScale(1);
        canvas_.CreateBitmap(7000, 700, true);
        canvas_.DrawOffsetScale(0, platform::gfx::kCyan, false, 0);
        EXPECT_EQ(canvas_.m_bitmap->GetPixel(149, 0), platform::gfx::WithAlpha(platform::gfx::kCyan, uint8_t(r.code)));
    }
}

}  // namespace
