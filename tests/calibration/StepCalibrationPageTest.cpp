// The step calibration page: its pass and material lists from "LocalConfig.json" and the group
// count, the fine field they choose, the exact and rough applies with what they write, and the
// order of writes and requests of its print buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "calibration/CStepCalibrationWnd.h"
#include "common/LangText.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogInput.h"
#include "shell/MainDialogRequests.h"
#include "tests/calibration/CalibrationFixture.h"

namespace calibration_test {
namespace {

using namespace platform::ui;
using Page = CStepCalibrationWnd;
// The request expected from the IDC_TEST button for its pattern.
constexpr uint32_t kStepTest = request::kUser + 178;

// Builds the page over the shared calibration fixture and reads its combo boxes back as text.
// Tests prepare "LocalConfig.json", the group count and the stored fields before MakePage, because
// they check the result of its Create.
class StepPageTest : public CalibrationTest {
protected:
    // The language flag is global and MakePage changes it. Resetting it keeps an English test from
    // affecting the ones that run after it.
    void TearDown() override {
        g_englishMode = false;
        CalibrationTest::TearDown();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before a page reads it.
    void WriteMaterials(const std::string& json) { std::ofstream(Exe("LocalConfig.json")) << json; }
    // Sets the language both in the global flag and on the page, then the group count, all before
    // Create, which is when the lists get filled.
    std::unique_ptr<Page> MakePage(DialogLanguage language = DialogLanguage::English) {
        g_englishMode = language == DialogLanguage::English;
        auto page = std::make_unique<Page>(loop_);
        page->SetLanguage(language);
        page->SetRequestWindow(mainHandle_);
        page->BindMessages(messages_->GetCodec(), messages_->GetMap());
        page->SetGroupCount(groupCount_);
        EXPECT_TRUE(page->Create());
        return page;
    }
    static std::vector<std::string> Items(const Page& page, int id) {
        std::vector<std::string> out;
        auto* combo = page.GetDlgItemAs<ComboBoxControl>(id);
        for (int i = 0; i < combo->GetCount(); ++i) out.push_back(platform::Utf16ToUtf8(combo->GetLBText(i)));
        return out;
    }
};

// Several materials reduce the pass list to one item and show the material controls; a single
// material hides them and gives twelve passes, which start at 2 for one group and at 1 for two.
// The chosen material picks the fine field with one group only: item 2 gives "m_step_fine_turn02"
// there, but "m_step_fine_turn00" with two groups.
TEST_F(StepPageTest, PassAndMaterialListsChooseTheFineField) {
    struct Case {
        const char* what;
        const char* json;  // nullptr: no file
        int groups;
        DialogLanguage language;
        std::vector<std::string> firstPasses;
        size_t passCount;
        std::vector<std::string> materials;
        bool materialShown;
        int selectMaterial;
        const char* field;
    };
    // English takes "materialdef_EN" where the file has it and "materialdef" otherwise. Without a
    // file, or when "materialdef" is not a list, the page falls back to the single material "pp".
    const Case cases[] = {
        {"one material, one group", R"({"materialdef":["PP"]})", 1, DialogLanguage::English, {"2Pass", "3Pass"}, 12,
         {"PP"}, false, 0, "m_step_fine_turn00"},
        {"one material, two groups", R"({"materialdef":["PP"]})", 2, DialogLanguage::English, {"1Pass", "2Pass"}, 12,
         {"PP"}, false, 0, "m_step_fine_turn00"},
        {"three materials, one group", R"({"materialdef":["纸","布","膜"],"materialdef_EN":["Paper","Cloth","Film"]})", 1,
         DialogLanguage::English, {"Nomal"}, 1, {"Paper", "Cloth", "Film"}, true, 2, "m_step_fine_turn02"},
        {"three materials in Chinese", R"({"materialdef":["纸","布","膜"],"materialdef_EN":["Paper","Cloth","Film"]})",
         1, DialogLanguage::Chinese, {"普通"}, 1, {"纸", "布", "膜"}, true, 1, "m_step_fine_turn01"},
        {"three materials, two groups", R"({"materialdef":["a","b","c"]})", 2, DialogLanguage::English, {"Nomal"}, 1,
         {"a", "b", "c"}, true, 2, "m_step_fine_turn00"},
        {"no file", nullptr, 1, DialogLanguage::English, {"2Pass"}, 12, {"pp"}, false, 0, "m_step_fine_turn00"},
        {"not a list", R"({"materialdef":"PP"})", 1, DialogLanguage::English, {"2Pass"}, 12, {"pp"}, false, 0,
         "m_step_fine_turn00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file of the case before, which the "no file" case would otherwise read.
        std::remove(Exe("LocalConfig.json").c_str());
        if (c.json != nullptr) WriteMaterials(c.json);
        groupCount_ = c.groups;
        // The pass selection is the same in all cases, so a different field name comes from the
        // material and the group count.
        SetEeprom("m_step_calibration_pass", 0);
        SetEeprom("m_calibration_material_type", c.selectMaterial);
        auto page = MakePage(c.language);
        const auto passes = Items(*page, Page::IDC_PASS);
        // This must stop the test on failure, because the comparison below reads as many items
        // from passes as firstPasses holds.
        ASSERT_EQ(passes.size(), c.passCount);
        EXPECT_TRUE(std::equal(c.firstPasses.begin(), c.firstPasses.end(), passes.begin()));
        EXPECT_EQ(Items(*page, Page::IDC_MATERIAL), c.materials);
        EXPECT_EQ(page->GetDlgItem(Page::IDC_MATERIAL)->IsWindowVisible(), c.materialShown);
        EXPECT_EQ(page->GetDlgItem(Page::IDC_MATERIAL_LABEL)->IsWindowVisible(), c.materialShown);
        EXPECT_EQ(page->CurrentFineFieldName(), c.field);
    }
}

// With three materials and one group, the material decides which fine field is shown. Selecting
// another one stores the selection, asks once for the settings to be applied and shows the other
// field's value.
TEST_F(StepPageTest, FineValueOfTheSelectionIsShownAndFollowsTheMaterial) {
    WriteMaterials(R"({"materialdef":["a","b","c"]})");
    groupCount_ = 1;
    SetEeprom("m_step_fine_turn00", 0.5);
    SetEeprom("m_step_fine_turn02", -1.25);
    SetEeprom("m_calibration_material_type", 255);  // blank: item 0, written back
    auto page = MakePage();
    EXPECT_EQ(Text(*page, Page::IDC_FINE_VALUE), "0.5");
    EXPECT_EQ(Eeprom("m_calibration_material_type"), 0);
    // Creating the page already stored the corrected material. Clearing both records leaves just
    // the effects of the selection below.
    mainDialog_.requests.clear();
    TakeChanged();
    ASSERT_TRUE(DialogInput(*page).SelectItem(Page::IDC_MATERIAL, 2));
    EXPECT_EQ(Text(*page, Page::IDC_FINE_VALUE), "-1.25");
    EXPECT_EQ(Eeprom("m_calibration_material_type"), 2);
    EXPECT_EQ(TakeChanged(), std::vector<std::string>{"m_calibration_material_type"});
    EXPECT_EQ(mainDialog_.Messages(), std::vector<uint32_t>{request::kApplySettings});
}

// The typed adjustment is added to the stored value: 1.5 and -0.3 make 1.2. The edit then returns
// to 0, so another click adds nothing, yet it still sends the apply request.
TEST_F(StepPageTest, ExactApplyAddsTheAdjustmentOnceAndStillSendsTheWrite) {
    groupCount_ = 1;
    SetEeprom("m_step_fine_turn00", 1.5);
    auto page = MakePage(DialogLanguage::Chinese);
    TakeChanged();
    DialogInput input(*page);
    ASSERT_TRUE(input.EnterText(Page::IDC_FINE, u"-0.3"));
    ASSERT_TRUE(input.Click(Page::IDC_EXACT_APPLY));
    EXPECT_EQ(Text(*page, Page::IDC_FINE_VALUE), "1.2");
    EXPECT_EQ(Text(*page, Page::IDC_FINE), "0");
    EXPECT_DOUBLE_EQ(Eeprom("m_step_fine_turn00"), 1.2);
    EXPECT_EQ(TakeChanged(), std::vector<std::string>{"m_step_fine_turn00"});
    EXPECT_EQ(mainDialog_.Count(request::kApplySettings), 1u);

    ASSERT_TRUE(input.Click(Page::IDC_EXACT_APPLY));
    EXPECT_EQ(Text(*page, Page::IDC_FINE_VALUE), "1.2");
    EXPECT_TRUE(TakeChanged().empty()) << "the second apply finds the value stored";
    // The count grows to 2 although no field changed, so the request does not depend on a change.
    EXPECT_EQ(mainDialog_.Count(request::kApplySettings), 2u);

    // Text that is no number adds nothing.
    ASSERT_TRUE(input.EnterText(Page::IDC_FINE, u"x"));
    ASSERT_TRUE(input.Click(Page::IDC_EXACT_APPLY));
    EXPECT_EQ(Text(*page, Page::IDC_FINE_VALUE), "1.2");
    EXPECT_DOUBLE_EQ(Eeprom("m_step_fine_turn00"), 1.2);
}

// The pulse edit is disabled and shows 20000 whatever is stored, and the rough apply stores that
// number together with the typed distance.
TEST_F(StepPageTest, RoughApplyStoresTheFixedPulseCountAndTheDistance) {
    for (double stored : {0.0, 12345.0, 20000.0}) {
        SCOPED_TRACE(stored);
        SetEeprom("m_step_pulse_count", stored);
        SetEeprom("m_step_distance", 100);
        auto page = MakePage();
        EXPECT_EQ(Text(*page, Page::IDC_PULSE), "20000");
        EXPECT_FALSE(page->GetDlgItem(Page::IDC_PULSE)->IsWindowEnabled());
        EXPECT_FALSE(page->GetDlgItem(Page::IDC_PULSE_SPIN)->IsWindowEnabled());
        EXPECT_EQ(Text(*page, Page::IDC_DISTANCE), "100");
        TakeChanged();
        ASSERT_TRUE(DialogInput(*page).EnterText(Page::IDC_DISTANCE, u"250.5"));
        ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_ROUGH_APPLY));
        EXPECT_EQ(Eeprom("m_step_pulse_count"), 20000);
        EXPECT_DOUBLE_EQ(Eeprom("m_step_distance"), 250.5);
        const auto changed = TakeChanged();
        // The distance may be in the list too, so only the pulse count is counted. It appears once
        // for 0 and 12345, and not at all when 20000 was stored already.
        EXPECT_EQ(std::count(changed.begin(), changed.end(), "m_step_pulse_count"), stored != 20000 ? 1 : 0);
    }
}

// Each button has to write its field first, then ask for the write, then ask for its pattern; a
// pattern requested earlier would not have the new value behind it.
TEST_F(StepPageTest, PrintButtonsWriteThenApplyThenRequestTheirPattern) {
    groupCount_ = 2;
    // Already at the fixed count, so the rough print has no pulse count to write and its first
    // change is the distance.
    SetEeprom("m_step_pulse_count", 20000);
    auto page = MakePage();
    std::vector<std::string> order;
    // Runs inside each request and takes the changes made up to that moment. A write done in time
    // is thus named in the apply entry, such as "1159 after m_step_distance"; the pattern entry
    // stays a bare number because nothing is written between the two.
    mainDialog_.onRequest = [&](uint32_t message, uintptr_t) {
        const auto changed = TakeChanged();
        order.push_back(std::to_string(message) + (changed.empty() ? "" : " after " + changed.front()));
    };
    struct Case {
        int button;
        const char* edit;  // a field the button writes first
        int editId;
        uint32_t pattern;
        const char* field;
    };
    const Case cases[] = {
        {Page::IDC_ROUGH_PRINT, "300", Page::IDC_DISTANCE, request::kStepRough, "m_step_distance"},
        {Page::IDC_EXACT_PRINT, "1000", Page::IDC_WIDTH, request::kStepExact, "m_step_calibration_width"},
        {Page::IDC_TEST, "0.2", Page::IDC_FINE, kStepTest, "m_step_fine_turn00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Drops leftovers from the previous button, so that the first change seen belongs to this
        // one.
        order.clear();
        TakeChanged();
        ASSERT_TRUE(DialogInput(*page).EnterText(c.editId, platform::Utf8ToUtf16(c.edit)));
        ASSERT_TRUE(DialogInput(*page).Click(c.button));
        EXPECT_EQ(order, (std::vector<std::string>{std::to_string(request::kApplySettings) + " after " + c.field,
                                                   std::to_string(c.pattern)}));
    }
}

}  // namespace
}  // namespace calibration_test
