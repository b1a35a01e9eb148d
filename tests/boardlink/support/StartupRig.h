#pragma once
// The parts of a main window that the start-up read needs, wired as the main window wires them,
// against boards that the caller provides (simulated boards in process, or boardsim programs
// over veth). The UI runs on a UI thread of its own with a small skin of the settings panel.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "boardlink/memory/BoardEepromAccess.h"
#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/records/CDrawCanvas.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/cleaning/CleanConfig.h"
#include "boardlink/writeback/EepromWriteQueue.h"
#include "boardlink/records/InkDayCounter.h"
#include "boardlink/motion/KitToolbarUi.h"
#include "boardlink/store/LampSlots.h"
#include "boardlink/writeback/LanguageSwitch.h"
#include "boardlink/motion/MachineState.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "boardlink/startup/StartupConfig.h"
#include "boardlink/startup/StartupPanel.h"
#include "boardlink/motion/ToolbarState.h"
#include "boardlink/waves/WaveformChecks.h"
#include "platform/net/RawPort.h"
#include "platform/ui/UiCommandQueue.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/UiWindowModel.h"

namespace startuprig {

// A seeded EEPROM for a board: random parameter bytes, a valid waveform set for `heads` heads
// in total when `waveforms` is set (board number 1 keeps it in its EEPROM).
std::vector<uint8_t> MakeImage(uint32_t seed, bool waveforms, int totalHeads);

// The same set as a board that is not small-core keeps it in its parameter flash (blocks, then the
// header page), and the flash address where it starts.
std::vector<uint8_t> FlashWaveSet(const std::vector<uint8_t>& image);
constexpr uint32_t kFlashWaveSetAt = 0x90000 + 7168;

// The skin of the controls the read touches.
std::shared_ptr<platform::ui::UiControl> BuildPanelSkin();

struct Rig {
    // Links: the board count, and a set-up for them (port factory and adapters).
    explicit Rig(int boards, const std::function<void(BoardLinkSet&)>& setupLinks, double timeout = 5.0);
    ~Rig();

    // Starts the links and the watchdog; true when every board was heard within `seconds`.
    bool Connect(double seconds);
    // Runs the read and waits for the start-up checks.
    void Read();

    // Window messages sent to the main dialog, in order.
    std::vector<uint32_t> DialogMessages() const;
    std::vector<std::string> Boxes() const;

    std::unique_ptr<MessageSet> messages;
    std::unique_ptr<CParamStore> store;
    std::unique_ptr<BoardLinkSet> links;
    std::unique_ptr<BoardEepromAccess> eeprom;
    MachineState state;
    std::unique_ptr<platform::ui::UiThread> ui;
    std::unique_ptr<platform::ui::UiWindowModel> window;
    std::unique_ptr<UiCommandQueue> queue;
    std::unique_ptr<StartupPanel> panel;
    std::unique_ptr<WaveformChecks> waves;
    EepromWriteQueue writeQueue;
    std::unique_ptr<SettingsWriteBack> writeBack;
    LanguageSwitch language;
    InkDayCounter ink;
    LampSlots lamps;
    std::unique_ptr<CDrawCanvas> canvas;
    std::unique_ptr<CleanConfig> clean;
    std::unique_ptr<KitToolbarUi> toolbarUi;
    std::unique_ptr<ToolbarState> toolbar;
    std::string kitLanguage = "cn";
    std::unique_ptr<StartupConfig> config;

    _Message* motion = nullptr;
    mutable std::mutex recordMutex;
    std::vector<uint32_t> dialogMessages;
    std::vector<std::string> boxes;
};

}  // namespace startuprig
