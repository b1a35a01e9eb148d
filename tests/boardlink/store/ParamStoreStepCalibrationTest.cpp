// Step calibration getters and the step factor of the media feed.
#include "tests/boardlink/support/StoreTestSupport.h"
#include "boardlink/store/StepFactor.h"

using namespace storetest;

namespace {

using S = CParamStore;
using StepCalibration = StoreTest;

// Two entries in materialdef make material 1 valid, and they also lower the highest step
// calibration pass from 11 to 1.
const std::map<std::string, std::string> kTwoMaterials = {{"LocalConfig.json", R"({"materialdef":["pp","pvc"]})"}};

// Covers getters that depend on more than one setting, and getters that leave their result in the
// store for a later call to fetch.
TEST_F(StepCalibration, Table)
{
    // The upper limit depends on the material list: 11 is the last value kept by default, and 1
    // with two materials. Above it the pass is 0, but -1 is returned as it is.
    auto pass = Num([](S& s) { return s.GetStepCalibrationPass(); });
    // A stored 1 means two passes; 0, 2 and -1 give one.
    auto passCount = Num([](S& s) { return s.GetStepCalibrationPassCount(); });
    // Converts millimetres to dots at 720 per inch. 3000 is used as stored, but 400 and 5001 are
    // out of range and are replaced by 500 mm, about 14173 dots.
    auto width = Num([](S& s) { return s.GetStepCalibrationWidth(); });
    // Asks for entry 5, whose key has two digits, m_step_fine_turn05. -100 is still valid and 150
    // gives 0. With two materials the entry passed in gives way to the current material, except on
    // a two-group machine.
    auto fine = Num([](S& s) { return s.GetStepFineTune(5); });
    // Some rows have a sixth field, a step performed on the store. It is needed where the getter
    // depends on remembered state, such as the current material, and not just on a stored setting.
    std::vector<Case> cases = {
        {"pulse count ignores the setting", {{"m_step_pulse_count", 65535}},
         Num([](S& s) { return s.GetStepPulseCount(); }), 20000},
        {"nozzle number", {{"m_step_nozzle_number3", 400.9}}, Num([](S& s) { return s.GetStepNozzleNumber(3); }),
         400},
        {"fine tune per entry", {{"m_step_fine_turn05", 12.5}}, fine, 12.5},
        {"fine tune 150", {{"m_step_fine_turn05", 150}}, fine, 0},
        {"fine tune -100", {{"m_step_fine_turn05", -100}}, fine, -100},
        {"fine tune stored",
         {{"m_step_fine_turn05", 150}},
         Num([](S& s) {
             // Called for its side effect: it leaves the fine tune in the store. What is kept is
             // the checked value, 0, and not the stored 150.
             s.GetStepFineTune(5);
             return s.GetCurrentStepFineTune();
         }),
         0},
        {"fine tune per material",
         {{"m_step_fine_turn05", 12.5}, {"m_step_fine_turn01", 3}, {"m_print_material_type", 1}},
         fine,
         3,
         kTwoMaterials,
         [](S& s) { s.LoadCurrentPrintSettings(""); }},
        {"fine tune per entry on a two-group machine",
         {{"m_step_fine_turn05", 12.5}, {"m_step_fine_turn01", 3}, {"m_print_material_type", 1}},
         fine,
         12.5,
         {{"LocalConfig.json", R"({"materialdef":["pp","pvc"]})"}, {"printerdef.txt", "A_B_4H_2G"}},
         [](S& s) {
             // Makes the store take over the two groups from printerdef.txt. They are what makes
             // this row expect 12.5 from entry 5 instead of 3 from material 1.
             s.UpdateHeadGroups();
             s.LoadCurrentPrintSettings("");
         }},
        {"selected key value",
         {{"m_step_fine_turn07", 9}},
         Num([](S& s) {
             // The read leaves its value behind as the selected key value; the next line fetches
             // it.
             s.ReadStepFineTune(7, 0);
             return s.GetSelectedKeyValue();
         }),
         9},
        {"pass 11", {{"m_step_calibration_pass", 11}}, pass, 11},
        {"pass 12", {{"m_step_calibration_pass", 12}}, pass, 0},
        {"pass -1", {{"m_step_calibration_pass", -1}}, pass, -1},
        {"pass 1 two materials", {{"m_step_calibration_pass", 1}}, pass, 1, kTwoMaterials},
        {"pass 2 two materials", {{"m_step_calibration_pass", 2}}, pass, 0, kTwoMaterials},
        {"pass count 0", {{"m_step_calibration_pass", 0}}, passCount, 1},
        {"pass count 1", {{"m_step_calibration_pass", 1}}, passCount, 2},
        {"pass count 2", {{"m_step_calibration_pass", 2}}, passCount, 1},
        {"pass count -1", {{"m_step_calibration_pass", -1}}, passCount, 1},
        {"trim", {{"trim3", -4.5}}, Num([](S& s) { return s.GetTrim(3); }), -4.5},
        {"active trim of material 1",
         {{"trim1", 6}, {"m_print_material_type", 1}},
         Num([](S& s) {
             // The order matters: the load takes over material 1, GetActiveTrim then picks trim1
             // and remembers it, and GetCurrentTrim merely returns what was remembered.
             s.LoadCurrentPrintSettings("");
             s.GetActiveTrim();
             return s.GetCurrentTrim();
         }),
         6,
         kTwoMaterials},
        {"width 400", {{"m_step_calibration_width", 400}}, width, 500 / 25.4 * 720},
        {"width 3000", {{"m_step_calibration_width", 3000}}, width, 3000 / 25.4 * 720},
        {"width 5001", {{"m_step_calibration_width", 5001}}, width, 500 / 25.4 * 720},
        {"step color", {{"m_step_color", 3.7}}, Num([](S& s) { return s.GetStepColor(); }), 3},
    };
    RunCases(cases);
}

// The width is fixed at 720 dots per inch: 1000 mm is about 28346 dots whichever print resolution
// is selected.
TEST_F(StepCalibration, WidthDoesNotDependOnPrintResolution)
{
    CParamStore& s = Make();
    Set("m_step_calibration_width", 1000);
    for (double index : {0.0, 1.0, 4.0, 5.0}) {
        Set("m_x_print_Resolution", index);
        EXPECT_NEAR(s.GetStepCalibrationWidth(), 1000 / 25.4 * 720, 1e-9) << index;
    }
}

// The key is remembered state that changes with each fine tune read. Before the first read it
// names entry 0.
TEST_F(StepCalibration, FineTuneKeyFollowsTheLastRead)
{
    CParamStore& s = Make();
    EXPECT_EQ(s.GetStepFineTuneKey(), "m_step_fine_turn00");
    s.GetStepFineTune(11);
    EXPECT_EQ(s.GetStepFineTuneKey(), "m_step_fine_turn11");
    // The second argument does not enter the key: entry 3 gives "03", not "09".
    s.ReadStepFineTune(3, 9);
    EXPECT_EQ(s.GetStepFineTuneKey(), "m_step_fine_turn03");
}

// The step factor: entry choice, trim and fine tune, fallback, and its log lines.
class StepFactor : public StoreTest {
protected:
    // Computes the factor for n nozzles on the current store and collects the log lines. The lines
    // are cleared first, so lines_ holds those of the latest call, while state_ carries over from
    // call to call.
    double Factor(double n)
    {
        lines_.clear();
        return GetStepFactorForNozzles(*store_, n, state_, [this](int code, const std::string& text) {
            lines_.emplace_back(code, text);
        });
    }
    // Sets the nozzle numbers of the first entries. These keys have no leading zero, unlike the
    // fine tune keys.
    void Entries(const std::vector<double>& nozzles)
    {
        for (size_t k = 0; k < nozzles.size(); ++k)
            Set("m_step_nozzle_number" + std::to_string(k), nozzles[k]);
    }
    StepFactorState state_;
    // Code and text in the order logged, so a test can check the sequence as well as the content.
    std::vector<std::pair<int, std::string>> lines_;
};

// With a nozzle count of 0 no entry is chosen: the factor is just the distance divided by the
// fixed 20000 pulses, without trim or fine tune.
TEST_F(StepFactor, WithoutNozzleCountTheBaseFactorAndNoLog)
{
    Make();
    EXPECT_DOUBLE_EQ(Factor(0), 20.0 / 20000);  // distance 0 counts as 20
    Set("m_step_distance", 40);
    // Since the calculation picks no entry of its own, the key in the state is the one from this
    // earlier read.
    Store().ReadStepFineTune(4, 0);
    EXPECT_DOUBLE_EQ(Factor(0), 40.0 / 20000);
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(state_.stepFactor, 40.0 / 20000);
    EXPECT_EQ(state_.fineTuneKey, "m_step_fine_turn04");
}

// The choice is not simply the nearest entry. 410 and 401 pick the 400 entry and 795 the 800 one,
// but 1 gives entry 0 although 400 is closer to it than 800. 600 and -5 also end at entry 0.
TEST_F(StepFactor, EntryChoice)
{
    struct Row {
        double n;
        int entry;
    } rows[] = {{410, 1}, {600, 0}, {-5, 0}, {401, 1}, {1, 0}, {795, 0}};
    Make();
    Set("m_step_distance", 20);
    // The zeros stand for unused entries and must not be chosen, even for 1, which is just one
    // away from them.
    Entries({800, 400, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    for (const Row& r : rows) {
        // Reset to an impossible entry, so that a selection left from the row before cannot pass
        // as the result.
        state_.selectedEntry = -1;
        Factor(r.n);
        EXPECT_EQ(state_.selectedEntry, r.entry) << r.n;
    }
}

// The base factor is scaled by (N - fine - trim / 10) / N, with N the nozzles of the entry. A
// scale of zero, below zero or above 2 is rejected and the base factor is used.
TEST_F(StepFactor, TrimFineTuneAndFallback)
{
    struct Row {
        const char* name;
        // Trim counts in tenths of a nozzle. In the last row 800 + 100 + 699 = 1599, just under
        // twice 800 and so kept; with a trim of -8000 the sum is 1700, or 2.125 times, and the
        // scale falls back to 1.
        double nozzles, fine, trim, expected;  // expected in units of D / P
    } rows[] = {
        {"trim 10", 800, 0, 10, 799.0 / 800},
        {"fine tune 8", 800, 8, 0, 792.0 / 800},
        {"fine tune 150 counts as 0", 800, 150, 0, 1},
        {"entry of 0 nozzles uses 800", 0, 40, 0, 760.0 / 800},
        {"negative falls back", 50, 100, 0, 1},
        {"zero falls back", 50, 50, 0, 1},
        {"above twice falls back", 800, -100, -8000, 1},
        {"just below twice", 800, -100, -6990, 1599.0 / 800},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Make();
        SetAll({{"m_step_distance", 30}, {"m_step_nozzle_number0", r.nozzles}, {"m_step_fine_turn00", r.fine},
                {"trim0", r.trim}});
        // For the entry with 0 nozzles a count of 5 is passed instead: a count of 0 would take the
        // path without an entry and skip the fine tune this row checks.
        EXPECT_NEAR(Factor(r.nozzles == 0 ? 5 : r.nozzles), 30.0 / 20000 * r.expected, 1e-15);
        EXPECT_DOUBLE_EQ(state_.stepFactor, 30.0 / 20000 * r.expected);
    }
}

// The log texts are part of the result: the order is fixed and the numbers have six decimals,
// except for the entry.
TEST_F(StepFactor, LogLines)
{
    Make();
    SetAll({{"m_step_distance", 20}, {"m_step_fine_turn01", 2.5}});
    Entries({800, 400});
    // 410 selects entry 1, which the log reports as "2" because it counts from 1. The key checked
    // below counts from 0 and ends in 01.
    Factor(410);
    const std::vector<std::pair<int, std::string>> expected = {{kStepLogNozzles, "410.000000"},
                                                               {kStepLogFineTune, "2.500000"},
                                                               {kStepLogEntry, "2"},
                                                               {kStepLogEntryNozzles, "400.000000"}};
    EXPECT_EQ(lines_, expected);
    EXPECT_EQ(state_.fineTuneKey, "m_step_fine_turn01");
    EXPECT_EQ(Store().GetCurrentStepFineTune(), 2.5);
}

}  // namespace
