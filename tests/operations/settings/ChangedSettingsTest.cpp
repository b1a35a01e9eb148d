// Changed settings queued for the simulated boards and written by the queue thread; the step
// calibration's nozzle numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boardlink/store/CParamStore.h"
#include "codec/Decode.h"
#include "codec/Message.h"
#include "operations/settings/ChangedSettings.h"
#include "operations/settings/MachineGetters.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/operations/settings/SettingsRig.h"

namespace {

using settingstest::SettingsRig;

// Follows changed settings from the codec message into the write queue and on into the EEPROM of
// simulated boards. A SettingsRig holds the codec, the settings message, the queue, the writer and
// the simulators. The tests set values, call the operation and compare the queued requests; the
// first one then starts the writer and looks at the bytes that arrived. The snapshots are taken
// while the writer is not running, as it would otherwise remove requests before they are compared.
class ChangedSettings : public ProgramFolderTest {};

// The result counts from one, so callers subtract one to get the EEPROM address. The name must be
// a known setting, since its index is used unchecked.
int FirstByte(SettingsRig& r, const std::string& name)
{
    return r.codec->getParmStartByte(r.settings, r.codec->getIndex(r.settings, name));
}

TEST_F(ChangedSettings, QueuesTheFieldBytesForBoardZeroOrEveryBoardAndTheBoardsGetThem)
{
    SettingsRig r(3);
    ASSERT_TRUE(r.Connect());
    const std::string twoByte = "m_step_nozzle_number0";
    ASSERT_EQ(r.codec->getParmByteCount(r.settings, r.codec->getIndex(r.settings, twoByte)), 2);
    // The two bytes are different so that their order shows: 0x12 goes to address b - 1 and 0x34
    // to b.
    r.codec->setValue(r.settings, twoByte, 0x1234);
    r.codec->setValue(r.settings, kEveryBoardSetting, 77);

    struct Case {
        std::vector<std::string> names;
        std::vector<EepromWriteRequest> expected;
    };
    const int b = FirstByte(r, twoByte);
    const int recv = FirstByte(r, kEveryBoardSetting) - 1;
    // An empty list and an unknown name queue nothing and still return 0. An ordinary setting goes
    // to board 0, while kEveryBoardSetting yields one request for each of the three boards.
    const std::vector<Case> cases = {
        {{}, {}},
        {{"no_such_setting"}, {}},
        {{twoByte}, {{b - 1, 0x12, 0}, {b, 0x34, 0}}},
        {{kEveryBoardSetting}, {{recv, 77, 0}, {recv, 77, 1}, {recv, 77, 2}}},
    };
    for (const Case& c : cases) {
        // Requests left by the previous case would otherwise show up in this snapshot.
        r.queue.ClearEepromWriteQueue();
        EXPECT_EQ(ApplyChangedSettings(r.Targets(), c.names, 3), 0);
        EXPECT_EQ(r.queue.Snapshot(), c.expected) << (c.names.empty() ? "(empty)" : c.names[0]);
    }
    // For a single setting the unknown name is reported as -1, unlike in the list call above.
    EXPECT_EQ(ApplyChangedSetting(r.Targets(), r.settings, "no_such_setting", 0), -1);

    ApplyChangedSettings(r.Targets(), {twoByte, kEveryBoardSetting}, 3);
    r.StartWriter();
    ASSERT_TRUE(r.Drain());
    EXPECT_EQ(r.rig.sims[0]->EepromByte(uint32_t(b - 1)), 0x12);
    EXPECT_EQ(r.rig.sims[0]->EepromByte(uint32_t(b)), 0x34);
    // Board 1 must not receive the ordinary setting, which was queued for board 0.
    EXPECT_NE(r.rig.sims[1]->EepromByte(uint32_t(b)), 0x34);
    for (int board = 0; board < 3; ++board) EXPECT_EQ(r.rig.sims[board]->EepromByte(uint32_t(recv)), 77) << board;
    const std::vector<std::string> log = r.Logged();
    EXPECT_NE(std::find(log.begin(), log.end(), "修改参数:recv修改参数值:77.000000"), log.end());
}

TEST_F(ChangedSettings, StepFineTuneSetsThePassAndResetsTheOthersToTheirHeightLessOneHundred)
{
    SettingsRig r(1);
    r.codec->setValue(r.settings, "m_step_calibration_pass", 3);
    r.codec->Getparmnames("EEPROM设置");  // start from a clean change list
    // The value 500 goes to the calibration pass chosen above, index 3; the other eleven numbers
    // are derived from their own pass heights.
    SetStepFineTune(r.Targets(), *r.rig.store, *r.writeBack, 500);
    for (int i = 0; i < 12; ++i) {
        const double expected = i == 3 ? 500 : GetPassHeight(*r.rig.store, i) - 100;
        EXPECT_EQ(r.rig.store->GetStepNozzleNumber(i), expected) << i;
    }
    // If two different passes had the same height, the loop above could not tell whether each
    // index used its own.
    EXPECT_NE(GetPassHeight(*r.rig.store, 0), GetPassHeight(*r.rig.store, 5));
    // Every nozzle number's bytes are queued, index 3 with the value 500.
    const int at3 = FirstByte(r, "m_step_nozzle_number3") - 1;
    int found = 0;
    for (const EepromWriteRequest& q : r.queue.Snapshot()) {
        if (q.address == at3) {
            // 500 is 0x01F4, so the higher byte 1 comes first and the lower byte 244 follows at
            // the next address.
            EXPECT_EQ(q.value, 500 >> 8);
            ++found;
        }
        if (q.address == at3 + 1) {
            EXPECT_EQ(q.value, 500 & 0xFF);
            ++found;
        }
    }
    EXPECT_EQ(found, 2);
    // Twelve numbers of two bytes each make 24 requests, so no byte is queued twice or left out.
    EXPECT_EQ(r.queue.GetEepromQueueSize(), 24u);
}

}  // namespace
