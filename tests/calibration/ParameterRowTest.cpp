// The parameter row: delta, direct and read-only rows of one field of "EEPROM设置", the hidden
// row, re-binding, and the print-field helpers of the parameter base.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogEdit.h"
#include "platform/ui/DialogInput.h"
#include "settings/CHorizontalCalibrationGroup.h"
#include "tests/calibration/CalibrationFixture.h"

namespace calibration_test {
namespace {

using namespace platform::ui;
using Row = CHorizontalCalibrationGroup;

constexpr const char* kField = "m_printer_test_width";
constexpr const char* kOtherField = "m_printer_test_nozzle_count";
constexpr const char* kFineField = "m_grille_spacel00";  // steps of 0.0002
constexpr const char* kCentiField = "trim0";              // steps of 0.01

class ParameterRowTest : public CalibrationTest {
protected:
    // Returns a created row that has already loaded its field. The mode, scale, request window and
    // messages are set before Create, and LoadValue comes last because SetParameterName alone
    // leaves the shown value as it was. A stored value must therefore be set before this call, or
    // loaded again after it. Create is checked with EXPECT because gtest's ASSERT macros need a
    // function that returns void.
    std::unique_ptr<Row> MakeRow(bool direct, bool readOnly, double scale, const char* field = kField) {
        auto row = std::make_unique<Row>(loop_);
        row->SetDirectMode(direct);
        row->SetReadOnly(readOnly);
        row->SetScale(scale);
        row->SetRequestWindow(mainHandle_);
        row->BindMessages(messages_->GetCodec(), messages_->GetMap());
        EXPECT_TRUE(row->Create());
        row->SetLabel(u"H1");
        row->SetParameterName(field);
        row->LoadValue();
        return row;
    }
    bool Visible(const Row& row, int id) const { return row.GetDlgItem(id)->IsWindowVisible(); }
};

// Runs one load, edit and apply per case. A delta row adds the typed number to the stored value
// and returns that number; a direct row stores the typed number itself and returns 0.
TEST_F(ParameterRowTest, ApplyWritesOnlyChangesAndReturnsTheDelta) {
    // One step of a 720 dpi raster in millimetres, about 0.03528. As a scale it turns the stored
    // 3.5278 into 100 steps on the row; adding 2 gives 102 steps, stored as about 3.5983.
    const double mm = 25.4 / 720;
    struct Case {
        const char* name;
        const char* field;
        bool direct;
        double scale;
        double stored;
        const char* loaded;  // the value text (delta) or the edit (direct) after the load
        const char* typed;   // edit text before the apply; null: untouched
        // Empty when the apply must leave the field alone and report no change.
        std::optional<double> written;
        double returned;
        const char* shownAfter;
    };
    // The scale divides on load and multiplies on apply: 40 at scale 2 shows 20, and a typed 25 is
    // stored as 50. A fractional delta is cut toward zero, so -3.7 counts as -3 and 100 becomes
    // 97, not 96.
    const Case cases[] = {
        {"delta 5", kField, false, 1, 100, "100", "5", 105, 5, "105"},
        {"delta untouched", kField, false, 1, 100, "100", nullptr, std::nullopt, 0, "100"},
        {"delta mm", kFineField, false, mm, 3.5278, "100", "2", 102 * mm, 2, "102"},
        {"delta truncated", kField, false, 1, 100, "100", "-3.7", 97, -3, "97"},
        {"direct changed", kField, true, 1, 40, "40", "45", 45, 0, "45"},
        {"direct same value", kField, true, 1, 40, "40", "40", std::nullopt, 0, "40"},
        {"direct scaled", kField, true, 2, 40, "20", "25", 50, 0, "25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetEeprom(c.field, c.stored);
        // Empties the list of changed fields, so that what is taken after the apply comes from the
        // row.
        TakeChanged();
        auto row = MakeRow(c.direct, false, c.scale, c.field);
        const int shownId = c.direct ? Row::IDC_EDIT : Row::IDC_VALUE;
        EXPECT_EQ(Text(*row, shownId), c.loaded);
        EXPECT_EQ(Visible(*row, Row::IDC_VALUE), !c.direct);
        if (c.typed != nullptr) {
            ASSERT_TRUE(DialogInput(*row).EnterText(Row::IDC_EDIT, platform::Utf8ToUtf16(c.typed)));
        }
        EXPECT_EQ(row->ApplyValue(0), c.returned);
        EXPECT_EQ(Text(*row, shownId), c.shownAfter);
        const std::vector<std::string> changed = TakeChanged();
        if (c.written) {
            EXPECT_EQ(changed, std::vector<std::string>{c.field});
            // The tolerance is one step of the fine field, which cannot hold 102 * mm exactly.
            EXPECT_NEAR(Eeprom(c.field), *c.written, 0.0002);
        } else {
            EXPECT_TRUE(changed.empty());
            EXPECT_NEAR(Eeprom(c.field), c.stored, 1e-9);
        }
        // A delta must count once. The edit returns to 0, so the second apply leaves 105 in place
        // instead of going on to 110.
        if (!c.direct) {
            EXPECT_EQ(Text(*row, Row::IDC_EDIT), "0") << "the spin goes back to 0";
            EXPECT_EQ(row->ApplyValue(0), 0) << "a second apply";
            EXPECT_TRUE(TakeChanged().empty());
        }
    }
}

// Hiding is tried on a row that was created with the label "H1". A read-only row puts the loaded
// value into its edit, where a delta row would show the value text beside it.
TEST_F(ParameterRowTest, EmptyLabelHidesTheRowAndReadOnlyShowsOnlyTheValue) {
    SetEeprom(kCentiField, 12.5);
    auto row = MakeRow(false, false, 1, kCentiField);
    row->SetLabel(u"");
    for (int id : {Row::IDC_EDIT, Row::IDC_LABEL, Row::IDC_VALUE, Row::IDC_SPIN}) EXPECT_FALSE(Visible(*row, id)) << id;

    auto readOnly = MakeRow(false, true, 1, kCentiField);
    EXPECT_EQ(Text(*readOnly, Row::IDC_EDIT), "12.5");
    EXPECT_TRUE(readOnly->GetDlgItemAs<EditControl>(Row::IDC_EDIT)->IsReadOnly());
    EXPECT_FALSE(Visible(*readOnly, Row::IDC_SPIN));
    EXPECT_FALSE(Visible(*readOnly, Row::IDC_VALUE));
    SetEeprom(kCentiField, 7);
    readOnly->LoadValue();
    EXPECT_EQ(Text(*readOnly, Row::IDC_EDIT), "7") << "it still loads";
}

// Changing the field name moves the binding but not the display: the row still shows 100 until
// LoadValue brings 30. The apply then makes 31 in the new field and leaves 100 in the old one.
TEST_F(ParameterRowTest, RebindingTakesEffectAtTheNextLoad) {
    SetEeprom(kField, 100);
    SetEeprom(kOtherField, 30);
    auto row = MakeRow(false, false, 1);
    row->SetParameterName(kOtherField);
    EXPECT_EQ(Text(*row, Row::IDC_VALUE), "100");
    row->LoadValue();
    EXPECT_EQ(Text(*row, Row::IDC_VALUE), "30");
    TakeChanged();
    ASSERT_TRUE(DialogInput(*row).EnterText(Row::IDC_EDIT, u"1"));
    row->ApplyValue(0);
    EXPECT_EQ(TakeChanged(), std::vector<std::string>{kOtherField});
    EXPECT_EQ(Eeprom(kOtherField), 31);
    EXPECT_EQ(Eeprom(kField), 100);
}

// The resolution depends on the group count. With one group, resolution 1 gives 720 dpi; with
// three groups the same 1 gives 360 or 240, chosen by the VSD.
TEST_F(ParameterRowTest, PrintFieldHelpers) {
    struct Case {
        int groupCount;
        double resolution;
        double vsd;
        double dpi;
    };
    const Case cases[] = {
        {1, 9, 0, 360}, {1, 0, 0, 360}, {1, 1, 0, 720}, {1, 4, 0, 508}, {1, 7, 3, 450},
        {3, 1, 3, 360}, {3, 1, 5, 240}, {3, 1, 0, 240},
    };
    // One object serves all cases, so each call has to read the fields afresh instead of keeping
    // an earlier answer.
    CMessageInfoBase base;
    base.BindMessages(messages_->GetCodec(), messages_->GetMap());
    for (const Case& c : cases) {
        base.SetGroupCount(c.groupCount);
        SetEeprom("m_x_print_Resolution", c.resolution);
        SetEeprom("m_print_vsd", c.vsd);
        EXPECT_EQ(base.GetXPrintResolutionDpi(), c.dpi) << c.groupCount << " " << c.resolution << " " << c.vsd;
    }
    SetEeprom("m_print_vsd", 4);
    EXPECT_EQ(base.GetPrintVsd(), 4);
    SetEeprom("m_print_speed", 2);
    EXPECT_EQ(base.GetPrintSpeed(), 2);
}

}  // namespace
}  // namespace calibration_test
