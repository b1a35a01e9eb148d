// The toolbar's fixed control sets on the main window's skin, as one table.
#include <gtest/gtest.h>

#include "KitWindowFixture.h"
#include "boardlink/motion/KitToolbarUi.h"
#include "boardlink/motion/ToolbarState.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/store/MessageSet.h"

namespace kittest {
namespace {

// Checks which controls each fixed toolbar set enables, disables or leaves alone, using the
// controls of the window's skin. ToolbarState applies a set through KitToolbarUi, which is built
// on the window's command queue, and also updates the shared state. One table holds a character
// per set for each control: 1 enabled, 0 disabled, - unchanged. A second test covers the trim
// buttons, whose state while printing also depends on the job flags.
class ToolbarSetsTest : public KitWindowTest {
protected:
    void SetUp() override
    {
        KitWindowTest::SetUp();
        ui = std::make_unique<KitToolbarUi>(*queue);
        toolbar = std::make_unique<ToolbarState>(state, store, messages, *ui);
    }
    // Every control of the table starts enabled, or disabled, so a set's '-' shows.
    void SetAll(bool enabled)
    {
        for (const auto& row : kRows) Control(row.first)->SetEnabled(enabled);
    }

    // Columns: except MoveDown_Y, MoveLeft, MoveRight, MoveUp_Y, init over, printing.
    static inline const std::vector<std::pair<std::string, std::string>> kRows = {
        {"Toolbar_Option", "00001-"},         {"Toolbar_CheckNozzle", "000010"},
        {"Toolbar_AutoMediaPosition", "000010"}, {"Toolbar_StartPrint", "000010"},
        {"Toolbar_Pause", "000001"},          {"Toolbar_MoveLeft", "0-0010"},
        {"Toolbar_MoveRight", "00-010"},      {"Toolbar_MoveUp_Y", "000-10"},
        {"Toolbar_MoveDown_Y", "-00010"},     {"y_move_btn", "-00010"},
        {"y_move_stop_btn", "-00010"},        {"Toolbar_GotoOrigin_X", "000010"},
        {"Toolbar_GotoOrigin_Y", "000010"},   {"Toolbar_GotoEnd_Y", "000010"},
        {"Toolbar_MoveUp_Z", "000010"},       {"Toolbar_MoveDown_Z", "000010"},
        {"Toolbar_SetAsOrigin_X", "000010"},  {"Toolbar_Clean", "000010"},
        {"Toolbar_Clean2", "000010"},         {"printer_config", "000010"},
        {"spary_btn", "000010"},              {"x_orgin", "000010"},
        {"m_print_speed", "000010"},          {"network_config", "00001-"},
        {"m_print_feather_option", "00001-"}, {"m_print_vsd", "000010"},
        {"m_print_pass", "000010"},           {"m_print_material_type", "000010"},
        {"m_print_direction", "000010"},      {"m_print_vsd_config", "----10"},
        {"custorm_persent", "---010"},        {"trim_btn", "0000-1"},
        {"adjusted_two_way_btn", "0000-1"},
    };

    // This and the next two members are declared before toolbar so that they outlive it: members
    // are destroyed in reverse order, and toolbar is built on them.
    CParamStore store;
    MessageSet messages;
    std::unique_ptr<KitToolbarUi> ui;
    std::unique_ptr<ToolbarState> toolbar;
};

TEST_F(ToolbarSetsTest, EachSetGivesItsColumn)
{
    // The order must match the columns of the table, because the index here picks the character in
    // each row.
    const std::vector<std::pair<const char*, void (ToolbarState::*)()>> sets = {
        {"except MoveDown_Y", &ToolbarState::DisableToolbarExceptMoveDownY},
        {"except MoveLeft", &ToolbarState::DisableToolbarExceptMoveLeft},
        {"except MoveRight", &ToolbarState::DisableToolbarExceptMoveRight},
        {"except MoveUp_Y", &ToolbarState::DisableToolbarExceptMoveUpY},
        {"init over", &ToolbarState::EnableAllButtonInitOver},
        {"printing", &ToolbarState::DisableToolbarForPrinting},
    };
    for (size_t column = 0; column < sets.size(); ++column) {
        // Both starts are needed: a 0 looks like unchanged from a disabled start, and a 1 does
        // from an enabled one.
        for (bool start : {true, false}) {
            SetAll(start);
            // Starts opposite to the value init over must write, and at 1 for the others: the four
            // except sets clear it, while printing ends with it still at 1.
            state.idleMark = column == 4 ? 0 : 1;
            (toolbar.get()->*sets[column].second)();
            for (const auto& [name, states] : kRows) {
                const char want = states[column];
                // Toolbar_MoveLeft has 0-0010, so in column 1 it keeps its start value and in
                // column 4 it must be enabled.
                const bool expected = want == '-' ? start : want == '1';
                EXPECT_EQ(Enabled(name), expected) << sets[column].first << " from " << start << ": " << name;
            }
            EXPECT_EQ(state.idleMark.load(), column == 4 ? 1 : column == 5 ? 1 : 0) << sets[column].first;
        }
    }
}

TEST_F(ToolbarSetsTest, PatternOrCleaningDisablesTrimWhilePrinting)
{
    struct Case {
        uint8_t pattern, running, cleaning;
        bool trimOn;
    };
    // A pattern job blocks the trim buttons only while a job runs (1,1 off; 1,0 on), and cleaning
    // blocks them during a job without a pattern (0,1,1).
    for (const Case c : {Case{0, 1, 0, true}, Case{1, 1, 0, false}, Case{1, 0, 0, true}, Case{0, 1, 1, false}}) {
        state.patternJob = c.pattern;
        state.printJobRunning = c.running;
        state.cleaningState = c.cleaning;
        // Starts from the opposite of the expected value, so the set has to write the trim buttons
        // itself to pass.
        SetAll(!c.trimOn);
        toolbar->DisableToolbarForPrinting();
        EXPECT_EQ(Enabled("trim_btn"), c.trimOn) << int(c.pattern) << int(c.running) << int(c.cleaning);
        EXPECT_EQ(Enabled("adjusted_two_way_btn"), c.trimOn);
        EXPECT_TRUE(Enabled("Toolbar_Pause"));
        EXPECT_FALSE(Enabled("Toolbar_StartPrint"));
    }
}

}  // namespace
}  // namespace kittest
