#pragma once
// The main window's skin built on a headless UI loop of the test thread, its deferred UI
// commands, the machine flags and the board definitions' "EEPROM设置" for the settings fields.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "boardlink/motion/MachineState.h"
#include "codec/Decode.h"
#include "mainwindow/SkinControls.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/UiCommandQueue.h"
#include "platform/ui/UiWindowModel.h"
#include "tests/common/ProgramFolderFixture.h"

namespace kittest {

class KitWindowTest : public ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the window from the skin layout (XML id).
    void BuildWindow(const std::string& xmlId = "XML_MAIN_OLD");
    platform::ui::UiControl* Control(const std::string& name) const;
    // Runs the queued UI commands, then reads.
    std::u16string Text(const std::string& name);
    bool Enabled(const std::string& name);
    bool Visible(const std::string& name);
    double Setting(const std::string& key) const { return defs->getParmentValue(settings, key); }

    platform::ui::PlainUiLoop loop;
    std::unique_ptr<platform::ui::UiWindowModel> window;
    std::unique_ptr<UiCommandQueue> queue;
    std::unique_ptr<SkinControls> skinControls;
    MachineState state;
    std::unique_ptr<Decode> defs;
    _Message* settings = nullptr;
    int writes = 0;  // messages queued for writing to the boards
};

}  // namespace kittest
