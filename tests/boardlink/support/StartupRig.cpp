/*
 * Assembles the board links, EEPROM access, settings store, UI panel, waveform checks and
 * configuration loader into one rig, and makes synthetic board images for it. The constructor
 * wires the parts; Connect then starts the links and waits for them, and Read loads the
 * configuration and joins its checks. Message boxes and dialog messages are recorded under
 * recordMutex instead of being shown, and the getters return copies taken under the same lock. The
 * destructor undoes the wiring in an order that keeps each part alive while another still refers
 * to it.
 */
#include "tests/boardlink/support/StartupRig.h"

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "common/Crc.h"
#include "platform/ui/SkinBuilder.h"

namespace startuprig {

namespace {

// m_print_vsd starts without entries, while the material combo offers indexes 0 to 4 and the
// feather combo 0 to 6.
constexpr const char* kSkin = R"skin(<?xml version="1.0" encoding="UTF-8"?>
<Window size="800,600">
  <VerticalLayout name="root">
    <Label name="statusled"/>
    <Label name="vsd_path"/>
    <Combo name="m_print_vsd"/>
    <Combo name="m_print_material_type">
      <ListLabelElement text="0"/><ListLabelElement text="1"/><ListLabelElement text="2"/>
      <ListLabelElement text="3"/><ListLabelElement text="4"/>
    </Combo>
    <Combo name="m_print_feather_option">
      <ListLabelElement text="0"/><ListLabelElement text="1"/><ListLabelElement text="2"/>
      <ListLabelElement text="3"/><ListLabelElement text="4"/><ListLabelElement text="5"/>
      <ListLabelElement text="6"/>
    </Combo>
    <Option name="m_mirror_x"/>
    <Edit name="x_orgin"/>
    <Edit name="m_print_pass"/>
    <Button name="persent_btn"/>
    <Button name="trim"/>
    <Button name="front_sucking"/>
    <Button name="after_sucking"/>
    <Button name="AutoMediaPosition"/>
    <Button name="Toolbar_MoveUp_Z_layout"/>
    <Button name="Toolbar_GotoOrigin_Y_layout"/>
    <List name="task_list">
      <ListHeader>
        <ListHeaderItem name="task_list_check" checkbox="true"/>
        <ListHeaderItem text="Name"/>
        <ListHeaderItem text="Size (mm)"/>
        <ListHeaderItem text=""/>
        <ListHeaderItem text="Pass"/>
      </ListHeader>
    </List>
  </VerticalLayout>
</Window>)skin";

// Least significant byte first, so 0x1234 is stored as 34 12; FlashWaveSet reads the block count
// back in this order.
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> MakeImage(uint32_t seed, bool waveforms, int totalHeads) {
    // Bytes that nothing below writes stay 0xFF. std::mt19937 has a fixed sequence, so the same
    // seed and arguments give the same image.
    std::vector<uint8_t> image(Cwinpcap::kImageSize, 0xFF);
    std::mt19937 random(seed);
    for (uint32_t i = 0; i < BoardEepromAccess::kParameterImageSize; ++i) image[i] = uint8_t(random());
    // Without waveforms, everything past the parameter image stays 0xFF, the waveform header's
    // count and checksums included.
    if (!waveforms) return image;
    // Five common blocks plus one for each head: 8 heads give 13 blocks, or 6656 bytes.
    const int n = 5 + totalHeads;
    uint8_t* blocks = image.data() + Cwinpcap::kWaveBlocksAt;
    for (int i = 0; i < n * 512; ++i) blocks[i] = uint8_t(random());
    // The table check covers the five common blocks after the first board's heads (8 here).
    const int commonFrom = 8;
    // The table holds blocks 9 to 12 first and block 8 last, five blocks of 512 bytes. With 8
    // heads these are exactly the last five of the 13 blocks.
    std::vector<uint8_t> table(2560);
    std::memcpy(table.data(), blocks + (commonFrom + 1) * 512, 2048);
    std::memcpy(table.data() + 2048, blocks + commonFrom * 512, 512);
    // The table checksum is taken over byte pairs swapped, 01 02 03 04 becoming 02 01 04 03, while
    // the checksum at header + 12 covers the blocks as stored.
    for (size_t i = 0; i < table.size(); i += 2) std::swap(table[i], table[i + 1]);
    uint8_t* header = image.data() + Cwinpcap::kWaveHeaderAt;
    Put16(header, uint16_t(n));
    Put16(header + 2, 0x1234);
    Put16(header + 4, 0x0102);
    Put16(header + 6, 0);
    // Both checksums need the final block contents, so any change to the blocks has to come before
    // this point.
    Put32(header + 8, Crc32(0, table.data(), table.size()));
    Put32(header + 12, Crc32(0, blocks, size_t(n) * 512));
    return image;
}

std::vector<uint8_t> FlashWaveSet(const std::vector<uint8_t>& image) {
    const uint8_t* header = image.data() + Cwinpcap::kWaveHeaderAt;
    // The image must have been made with waveforms, because the count is taken from the header as
    // it stands and sets how much is copied.
    const size_t n = size_t(header[0] | header[1] << 8);
    std::vector<uint8_t> set(image.begin() + Cwinpcap::kWaveBlocksAt,
                             image.begin() + Cwinpcap::kWaveBlocksAt + long(n * 512));
    // The header page lies before the blocks in the image but comes after them in the returned
    // set.
    set.insert(set.end(), image.begin() + Cwinpcap::kWaveHeaderPage, image.begin() + Cwinpcap::kWaveBlocksAt);
    return set;
}

std::shared_ptr<platform::ui::UiControl> BuildPanelSkin() {
    platform::ui::SkinBuild build = platform::ui::BuildSkin(kSkin);
    return build.root;
}

Rig::Rig(int boards, const std::function<void(BoardLinkSet&)>& setupLinks, double timeout) {
    messages = std::make_unique<MessageSet>();
    Decode* codec = messages->GetCodec();
    store = std::make_unique<CParamStore>();
    store->SetCodec(messages->GetMap(), codec);
    links = std::make_unique<BoardLinkSet>();
    links->SetBoardCount(boards);
    links->SetCodec(codec);
    links->SetNetworkTimeout(timeout);
    // The caller's setup runs once the board count, codec and timeout are set, and before the
    // links are handed to the store and the other users.
    setupLinks(*links);
    store->SetBoardList(links->Boards());

    // This message comes from NewMessage and is given back by hand in the destructor.
    motion = messages->NewMessage("运动控制");
    eeprom = std::make_unique<BoardEepromAccess>();
    eeprom->SetBoards(links->Boards());
    eeprom->SetCodec(codec);
    eeprom->SetSharedMessages(motion, messages->GetMessage("连续读取"));
    // The tests are lambdas, so they read the current state at every call. They capture this, so
    // the rig must stay at one address.
    eeprom->SetLinkLostTest([this] { return links->IsLinkLost(); });
    eeprom->SetPrintingTest([this] { return state.printing.load() != 0; });
    eeprom->SetSingleEepromModeTest([this] { return store->IsSingleEepromMode(); });
    eeprom->SetLogLock(links->LogLock());
    // Only the Chinese text is kept, so tests compare Boxes() with that wording.
    eeprom->SetMessageBox([this](const std::string& zh, const std::string&, int) {
        std::lock_guard<std::mutex> guard(recordMutex);
        boxes.push_back(zh);
    });

    ui = std::make_unique<platform::ui::UiThread>();
    window = std::make_unique<platform::ui::UiWindowModel>(ui->Loop());
    queue = std::make_unique<UiCommandQueue>(*window);
    // The root is set on the UI loop and not on the calling thread, and before the panel is built
    // on the queue.
    ui->Loop().Send([this] { window->SetRoot(BuildPanelSkin()); });
    panel = std::make_unique<StartupPanel>(*queue, *store, *messages);

    waves = std::make_unique<WaveformChecks>();
    waves->SetBoards(links->Boards());
    waves->SetPrintingTest([this] { return state.printing.load() != 0; });
    waves->SetFlashSprayTest([this] { return state.flashSprayRunning.load() != 0; });
    waves->SetCanUpgradeTest([this] { return store->CanUpgradeWaveforms() != 0; });
    waves->SetPrintCommand([this](Cwinpcap* link) { return links->SendPrintCommand(link); });
    waves->SetLogLock(links->LogLock());
    waves->SetMessageBox([this](const std::string& zh, const std::string&) {
        std::lock_guard<std::mutex> guard(recordMutex);
        boxes.push_back(zh);
    });

    // The write-back, the language switch and the cleaning configuration all share this one
    // settings message, so a change made through one is seen by the others.
    _Message* settings = messages->GetMessage(CParamStore::kSettingsMessage);
    writeBack = std::make_unique<SettingsWriteBack>(codec, writeQueue);
    writeBack->SetSettingsMessage(settings);
    writeBack->SetLogLock(links->LogLock());
    language.SetCodec(codec, settings);
    language.SetLogLock(links->LogLock());
    // kitLanguage is read when asked for, so a test can still change it after construction.
    language.SetKitLanguage([this] { return kitLanguage; });
    language.SetShowMessage([this](const std::string& zh, const std::string&, int, bool) {
        std::lock_guard<std::mutex> guard(recordMutex);
        boxes.push_back(zh);
    });

    config = std::make_unique<StartupConfig>(*links, *eeprom, *store, *messages, state);
    config->SetPanel(panel.get());
    config->SetWaveformChecks(waves.get());
    config->SetSettleWaits(false);
    config->SetWriteBack(writeBack.get(), &writeQueue);
    config->SetLanguageSwitch(&language);
    config->SetInkRecord(&ink);
    config->SetLamps(&lamps);
    canvas = std::make_unique<CDrawCanvas>();
    config->SetCanvas(canvas.get());
    CleanConfig::Hooks cleanHooks;
    cleanHooks.readBoardByte = [this](int address) { return eeprom->ReadEepromByte(uint32_t(address), 0); };
    cleanHooks.isLinkLost = [this] { return links->IsLinkLost(); };
    clean = std::make_unique<CleanConfig>(settings, cleanHooks);
    config->SetCleanConfig(clean.get());
    // The toolbar is built after the panel and the configuration because it is handed to both of
    // them.
    toolbarUi = std::make_unique<KitToolbarUi>(*queue);
    toolbar = std::make_unique<ToolbarState>(state, *store, *messages, *toolbarUi);
    toolbar->SetLinkLostTest([this] { return links->IsLinkLost(); });
    config->SetToolbar(toolbar.get());
    panel->SetToolbar(toolbar.get());
    config->GetHooks().sendDialogMessage = [this](uint32_t message) {
        std::lock_guard<std::mutex> guard(recordMutex);
        dialogMessages.push_back(message);
    };
}

Rig::~Rig() {
    // The startup checks are joined while the links, EEPROM access and panel they may use still
    // exist.
    if (config) config->JoinStartupChecks();
    config.reset();
    if (links) links->StopLinkWatchdog();
    // Users go before what they refer to: the toolbar before its UI, the toolbar UI and panel
    // before the queue, the queue before the window, and the window before the UI thread.
    toolbar.reset();
    toolbarUi.reset();
    panel.reset();
    queue.reset();
    // The control tree is released on the UI loop, which needs both the window and the thread
    // still running.
    if (ui && window) ui->Loop().Send([this] { window->SetRoot(nullptr); });
    window.reset();
    ui.reset();
    links.reset();
    // The codec belongs to messages, which is a member and so outlives this body; the message can
    // still be released here.
    if (motion && messages) messages->GetCodec()->ReleaseMessage(motion);
}

bool Rig::Connect(double seconds) {
    links->StartBoardLinks();
    links->StartLinkWatchdog();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        bool all = true;
        // Success needs every board connected in the same pass and the link set not reporting a
        // loss. With no boards, only the second condition counts.
        for (Cwinpcap* link : links->Boards()) all = all && link->IsConnected();
        if (all && !links->IsLinkLost()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // On a timeout the links and the watchdog keep running until the rig is destroyed.
    return false;
}

void Rig::Read() {
    config->LoadConfiguration();
    // Joining here means that boxes and dialog messages raised by the startup checks are already
    // recorded when Read returns.
    config->JoinStartupChecks();
}

std::vector<uint32_t> Rig::DialogMessages() const {
    std::lock_guard<std::mutex> guard(recordMutex);
    return dialogMessages;
}

std::vector<std::string> Rig::Boxes() const {
    std::lock_guard<std::mutex> guard(recordMutex);
    return boxes;
}

}  // namespace startuprig
