// The start-up configuration read against simulated boards in process: images, board information,
// head layout, progress, flags and the failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "codec/Message.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/os/Folders.h"
#include "platform/ui/UiCombo.h"
#include "tests/boardlink/support/StartupRig.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSim.h"

namespace {

using Clock = std::chrono::steady_clock;
using startuprig::MakeImage;
using startuprig::Rig;

// Members are destroyed in reverse order, so the simulator goes before the port and codec it was
// built on.
struct SimBoard {
    std::unique_ptr<Decode> codec;
    std::unique_ptr<RawPort> port;
    std::unique_ptr<BoardSim> sim;
};

// Each test starts the boards it needs with StartBoards, runs a read through the rig and compares
// the result with images_, the bytes the simulators were given. Files that the start depends on
// must be written before StartBoards, which builds the rig.
class StartupRead : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        ASSERT_TRUE(platform::MakeDir(Exe("temp")));
    }
    void TearDown() override {
        // The rig's links use the network and the boards, so it goes first. The settings message
        // is released through the codec that made it, and only if a main image was prepared.
        rig_.reset();
        if (settingsDef_) defs_->ReleaseMessage(settingsDef_);
        // All simulators are stopped before the first one is destroyed.
        for (auto& b : boards_) b.sim->Stop();
        boards_.clear();
        ProgramFolderTest::TearDown();
    }

    // Board 0's heads fire narrow pulses; later boards keep their waveforms in flash.
    static int PulseWidth(size_t board) { return board == 0 ? 30 : 60; }

    // Boards 0..n-1 with the head-board types given, on one in-memory segment.
    void StartBoards(const std::vector<uint16_t>& headerTypes, double timeout = 5.0,
                     uint16_t headerVersion = 0x9100) {
        const int n = int(headerTypes.size());
        for (int i = 0; i < n; ++i) {
            SimBoard b;
            b.codec = LoadBoardDefinitions();
            b.port = net_.Attach("mem0");
            BoardSimConfig config;
            config.boardByte = uint8_t(i);
            config.statusInterval = 0.01;
            config.headerType = headerTypes[size_t(i)];
            config.headerVersion = headerVersion;
            config.pulseWidth = PulseWidth(size_t(i));
            b.sim = std::make_unique<BoardSim>(*b.port, *b.codec, config);
            // The first argument differs for each board, 100, 101 and so on, so data taken from
            // the wrong board shows up as a mismatch.
            images_.push_back(MakeImage(100 + uint32_t(i), i == 0, 14));
            // Must come before the two seeding calls: the simulator then gets the prepared bytes,
            // and the stored copy that tests compare against is the same. It also creates defs_,
            // which Address, Fill and ExpectedWrites need.
            if (i == 0) PrepareMainImage(images_.back());
            b.sim->SeedEeprom(images_.back());
            if (i == 0) b.sim->SeedFlash(startuprig::FlashWaveSet(images_.back()), startuprig::kFlashWaveSetAt);
            b.sim->Start();
            boards_.push_back(std::move(b));
        }
        rig_ = std::make_unique<Rig>(
            n,
            [this](BoardLinkSet& links) {
                links.SetPortFactory(net_.Factory());
                links.SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
                links.SetLinkSpeedSource([](const std::string&) { return 10e9; });  // room for every link
            },
            timeout);
        ASSERT_TRUE(rig_->Connect(10));
        // A connected link may not have received the head-board status yet, so the read waits for
        // that as well.
        ASSERT_TRUE(BoardsReported(headerTypes));
    }

    // Every board has told its head board and its first head's pulse width, as boards that ran a
    // while before the read have: the waveform check tells narrow from wide pulse widths by them.
    bool BoardsReported(const std::vector<uint16_t>& headerTypes) {
        // Polls every millisecond for up to 10 seconds. The values are looked at before the
        // deadline is, so even a late call gets one look.
        const auto end = Clock::now() + std::chrono::seconds(10);
        for (;;) {
            bool all = true;
            for (size_t i = 0; i < headerTypes.size(); ++i) {
                Cwinpcap* link = rig_->links->Board(int(i));
                // Once one board has not reported, the ones after it are not asked in this round.
                all = all && link->GetParamValue("头板信息", "HeaderType") == headerTypes[i] &&
                      link->GetParamValue("电压状态", "PluseWidth0") == PulseWidth(i);
            }
            if (all) return true;
            if (Clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Board 0 as a machine whose automatic settings were never written: blank cells there, a
    // known user id (its VSD folder), one erased and one sound grille spacing, resolution index 1.
    void PrepareMainImage(std::vector<uint8_t>& image) {
        defs_ = LoadBoardDefinitions();
        settingsDef_ = defs_->create_msg_by_Name("EEPROM设置");
        for (const char* key : {"m_auto_clean_pass_span", "auto_wet_type", "m_auto_wet_suck_before"})
            Fill(image, key, 0xFF);
        Fill(image, "m_user_id", 0);
        // All bytes are 0 but the fourth, which is 42: the id is stored high byte first and names
        // the folder VSD/42 made below.
        image[size_t(Address("m_user_id") + 3)] = 42;
        // All-ones bytes stand for an erased cell; ExpectedWrites has it replaced by 0, while the
        // 10 mm spacing on the next line has to stay untouched.
        Fill(image, "m_grille_spacel00", 0xFF);
        Encode(image, "m_grille_spacer01", 10.0);  // mm
        // Ink counts per litre: 25 and 3.9 are out of range, 4 and 20 are not.
        _Message* info = defs_->create_msg_by_Name("板卡信息");
        defs_->setValue(info, "m_big_count_per_L", 25.0);
        defs_->setValue(info, "m_middle_count_per_L", 4.0);
        defs_->setValue(info, "m_small_count_per_L", 20.0);
        defs_->setValue(info, "m_ink_price", 3.9);
        // The board information is encoded into a scratch buffer and only four values of four
        // bytes each are copied from it, so the rest of the image keeps its content.
        std::vector<uint8_t> raw(1280);
        defs_->recode_msg(info, raw.data());
        // Address looks the key up in the settings message, but the offset is used for the board
        // information bytes too. This works only while both messages keep these four values at the
        // same place.
        for (const char* key : {"m_big_count_per_L", "m_middle_count_per_L", "m_small_count_per_L", "m_ink_price"})
            std::copy_n(raw.begin() + Address(key), 4, image.begin() + Address(key));
        defs_->ReleaseMessage(info);
        Fill(image, "m_printer_type", 0);
        // Fill sets each byte of a setting to the value, so this means index 1 only for a setting
        // one byte long.
        Fill(image, "m_x_print_Resolution", 1);
        ASSERT_TRUE(platform::MakeDir(Exe("VSD")));
        ASSERT_TRUE(platform::MakeDir(Exe("VSD/42")));
        // The file is named after the head-board version 0x9100 in hex. Its lines are out of name
        // order on purpose: the panel test expects a before b.
        const std::string vsd = "b 1 2 3 4 5\na 6 7 8 9 10\n";
        ASSERT_TRUE(WriteTextFile(Exe("VSD/42/9100.txt"), vsd.data(), int32_t(vsd.size())));
    }
    // Turns the codec's start byte, which counts from 1, into an offset into the image. Usable
    // only after PrepareMainImage has set settingsDef_.
    int Address(const char* key) { return defs_->getParmStartByte(settingsDef_, defs_->getIndex(settingsDef_, key)) - 1; }
    // settingsDef_ is not filled from the image, so encoding all of it would overwrite the other
    // settings; the index names the single one to encode.
    void Encode(std::vector<uint8_t>& image, const char* key, double value) {
        defs_->setValue(settingsDef_, key, value);
        defs_->recode_msg(settingsDef_, image.data(), defs_->getIndex(settingsDef_, key));
    }
    // Writes raw bytes without going through the codec, which allows cell contents such as 0xFF
    // that no sensible value would encode to.
    void Fill(std::vector<uint8_t>& image, const char* key, uint8_t value) {
        const int index = defs_->getIndex(settingsDef_, key);
        ASSERT_GE(index, 0) << key;
        const int at = Address(key);
        for (int n = 0; n < defs_->getParmByteCount(settingsDef_, index); ++n) image[size_t(at + n)] = value;
    }

    // What the write queue must hold after the read of `image`: the automatic defaults of its
    // blank settings, the grille spacings above 1000 mm of the two VSD sets and two heads, and
    // the cleared suction settings; byte address -> value, all for board 0.
    std::map<int32_t, uint8_t> ExpectedWrites(const std::vector<uint8_t>& image) {
        // Works the expected bytes out on a separate message: decode the image, list the settings
        // that have to change, set them all, encode once and pick out the bytes of the changed
        // settings.
        _Message* m = defs_->create_msg_by_Name("EEPROM设置");
        defs_->decode_msg(m, image.data(), 9728);
        std::vector<std::pair<std::string, double>> changes;
        // 65535 is a two-byte setting with both bytes blank. This single setting decides for the
        // whole group of eleven defaults.
        if (defs_->getParmentValue(m, "m_auto_clean_pass_span") == 65535)
            for (auto [k, v] : std::initializer_list<std::pair<const char*, double>>{
                     {"m_auto_clean_pass_span", 0}, {"m_auto_spay_span", 1}, {"m_auto_spay_count", 0},
                     {"m_auto_spay_frequency", 0}, {"m_auto_spay_time", 0}, {"m_auto_spay_mo_n", 0},
                     {"m_auto_clean", 0}, {"m_auto_before_clean", 0}, {"m_auto_print_clean", 0},
                     {"m_auto_spay", 0}, {"m_auto_clean_mode", 0}})
                changes.emplace_back(k, v);
        // Covers the eight keys from m_grille_spacel00 to m_grille_spacer11. Each is judged alone,
        // and an erased cell decodes to a size beyond 1000 mm.
        for (int set = 0; set < 2; ++set)
            for (int head = 0; head < 2; ++head)
                for (const char* side : {"l", "r"}) {
                    const std::string key = "m_grille_space" + std::string(side) + std::to_string(set) + std::to_string(head);
                    if (std::fabs(defs_->getParmentValue(m, key)) > 1000) changes.emplace_back(key, 0);
                }
        // This setting has one byte, so blank is 255 here. It decides for all eight wetting
        // defaults.
        if (defs_->getParmentValue(m, "auto_wet_type") == 255)
            for (auto [k, v] : std::initializer_list<std::pair<const char*, double>>{
                     {"auto_wet_spray_span", 10}, {"auto_wet_spray_strength", 5}, {"auto_wet_ink_suck_span", 5},
                     {"auto_wet_ink_suck_time", 1}, {"auto_wet_spray_mn", 0}, {"auto_wet_spray_frequency", 0},
                     {"auto_wet_type", 0}, {"m_auto_wet_suck_before", 0}})
                changes.emplace_back(k, v);
        // Cleared whatever the image holds, so these two are expected in the queue after every
        // complete read.
        changes.emplace_back("recv1", 0);
        changes.emplace_back("recv2", 0);
        for (auto& [k, v] : changes) defs_->setValue(m, k, v);
        std::vector<uint8_t> raw(9728);
        defs_->recode_msg(m, raw.data());
        std::map<int32_t, uint8_t> out;
        // The queue works byte by byte, so a setting of several bytes gives one map entry per
        // byte, even for a byte that does not change.
        for (auto& [k, v] : changes) {
            const int index = defs_->getIndex(m, k);
            const int at = defs_->getParmStartByte(m, index) - 1;
            for (int n = 0; n < defs_->getParmByteCount(m, index); ++n) out[at + n] = raw[size_t(at + n)];
        }
        defs_->ReleaseMessage(m);
        return out;
    }

    // Raw bytes of a message at its parameters' positions equal the image there, or the value
    // written since where `written` holds one.
    static int CountMismatches(Decode* codec, _Message* msg, const std::vector<uint8_t>& image,
                               const std::map<int32_t, uint8_t>& written = {}) {
        // Counts all differences instead of stopping at the first. Bytes that belong to no
        // parameter are not compared.
        int bad = 0;
        for (int i = 0; i < codec->getParmCount(msg); ++i) {
            const int start = codec->getParmStartByte(msg, i) - 1;
            for (int n = 0; n < codec->getParmByteCount(msg, i); ++n) {
                const auto w = written.find(start + n);
                const uint8_t want = w != written.end() ? w->second : image[size_t(start + n)];
                if (msg->rawbuf[start + n] != want) ++bad;
            }
        }
        return bad;
    }

    // Reads the file anew on each call, so lines logged since the last call are included.
    std::string DayLog() const { return ReadTextFile(GetDayLogPath()); }

    std::unique_ptr<Decode> defs_;
    // Belongs to defs_ and has to be released before that codec goes.
    _Message* settingsDef_ = nullptr;
    MemoryNetwork net_;
    std::vector<SimBoard> boards_;
    std::vector<std::vector<uint8_t>> images_;
    std::unique_ptr<Rig> rig_;
};

TEST_F(StartupRead, ThreeBoardsFillSettingsBoardInformationAndHeadLayout) {
    StartBoards({0x1008, 0x1004, 0x18});
    // The progress as the main dialog's timer would see it.
    std::atomic<bool> reading{true};
    // Filled by the watching thread alone and read here only after the join, so it needs no lock.
    std::vector<double> seen;
    std::thread watch([&] {
        while (reading) {
            seen.push_back(rig_->config->GetProgress());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    rig_->Read();
    // The flag ends the watching loop; the join must follow it, or it would wait forever.
    reading = false;
    watch.join();
    Decode* codec = rig_->messages->GetCodec();
    ASSERT_FALSE(seen.empty());
    for (size_t i = 0; i < seen.size(); ++i) {
        ASSERT_GE(seen[i], 0.0) << i;
        ASSERT_LE(seen[i], 100.0) << i;
        // Progress may stand still between two samples but must not fall back, as a progress bar
        // would jump.
        if (i > 0) {
            ASSERT_GE(seen[i], seen[i - 1]) << i;
        }
    }

    _Message* settings = rig_->messages->GetMessage("EEPROM设置");
    // Every byte as board 0 holds it, but for the defaults and cleared values on their way to it.
    EXPECT_EQ(CountMismatches(codec, settings, images_[0], ExpectedWrites(images_[0])), 0);
    for (int k = 0; k < 3; ++k) {
        _Message* info = rig_->config->GetBoardInfo(k);
        ASSERT_NE(info, nullptr) << k;
        // The configuration hands out the link's own message, not a copy, so both views show the
        // same values.
        EXPECT_EQ(info, rig_->links->Board(k)->GetMessage("板卡信息"));
        EXPECT_EQ(CountMismatches(codec, info, images_[size_t(k)]), 0) << k;
    }

    // Heads 8 + 4 + 2: each board starts at the heads of the boards before it.
    const std::vector<int> firsts = {0, 8, 12};
    double* table = rig_->links->Board(0)->GetVoltageTable();
    for (int k = 0; k < 3; ++k) {
        Cwinpcap* link = rig_->links->Board(k);
        EXPECT_EQ(link->GetHeadOffset(), firsts[size_t(k)]) << k;
        EXPECT_EQ(link->GetCommonOffset(), 8) << k;
        EXPECT_EQ(link->GetWaveHeadsPerBoard(), 14) << k;
    }
    ASSERT_NE(table, nullptr);
    // The total over all boards: 8 + 4 + 2 = 14.
    EXPECT_EQ(rig_->config->GetHeadCounts().printHeadCount, 14);
    const auto heads = rig_->config->GetHeadTable();
    ASSERT_EQ(heads.size(), 14u);
    // Board 0 has heads 0 to 7 and board 1 heads 8 to 11, so head 9 is on board 1, whose first
    // head is 8. Head 13 is the last of board 2, which has two.
    EXPECT_EQ(heads[9].boardIndex, 1);
    EXPECT_EQ(heads[9].firstHead, 8);
    EXPECT_EQ(heads[13].boardHeadCount, 2);

    EXPECT_EQ(rig_->config->GetProgress(), 100.0);
    EXPECT_GE(rig_->config->GetLowestProgress(), 0.0);
    EXPECT_FALSE(rig_->config->IsStartupCheckRunning());
    EXPECT_FALSE(rig_->config->IsConfigurationReading());
    EXPECT_FALSE(rig_->eeprom->GetImageCache());
    EXPECT_EQ(rig_->state.ready.load(), 1);
    // Ink counts per litre out of range read 8.7 in the message; the board keeps its own.
    _Message* info0 = rig_->config->GetBoardInfo(0);
    // 8.7 has no exact binary form, so the replaced values are compared as floats. The values 4
    // and 20 are exact and can be compared as doubles.
    EXPECT_FLOAT_EQ(float(codec->getParmentValue(info0, "m_big_count_per_L")), 8.7f);
    EXPECT_DOUBLE_EQ(codec->getParmentValue(info0, "m_middle_count_per_L"), 4.0);
    EXPECT_DOUBLE_EQ(codec->getParmentValue(info0, "m_small_count_per_L"), 20.0);
    EXPECT_FLOAT_EQ(float(codec->getParmentValue(info0, "m_ink_price")), 8.7f);
    const int big = Address("m_big_count_per_L");
    EXPECT_EQ(boards_[0].sim->EepromByte(uint32_t(big)), images_[0][size_t(big)]);
    EXPECT_EQ(rig_->ink.m_boardId, uint32_t(rig_->config->GetBoardZeroId()));
    EXPECT_EQ(rig_->canvas->m_scale,
              CDrawCanvas::ScaleForResolution(CParamStore::ToInt(rig_->store->GetXPrintResolution())));
    EXPECT_TRUE(rig_->clean->IsReadFinished());
    EXPECT_GT(rig_->clean->GetCleanProcedureCount(), 0);

    // The language of the settings went to the language file; a restart is asked for when the
    // running UI (Chinese here) differs.
    const bool english = codec->getParmentValue(settings, "language") == 0;
    std::ifstream in(Exe("Language.ini"), std::ios::binary);
    const std::string languageFile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(languageFile.size(), 4u);
    // The language id is stored low byte first: 1033 is the bytes 09 04, 2052 the bytes 04 08.
    EXPECT_EQ(uint8_t(languageFile[0]) | uint8_t(languageFile[1]) << 8, english ? 1033 : 2052);
    const std::vector<std::string> boxes = rig_->Boxes();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), std::string(LanguageSwitch::kRestartText)), english ? 1 : 0);

    // The panel: the VSD list of the user's table in name order, its path green, the status empty.
    rig_->ui->Loop().Send([&] { rig_->queue->RunQueuedUiCommands(); });
    // The call above has run the queued panel commands, so the controls now show the outcome of
    // the read. They are looked at on the UI loop because they belong to it.
    rig_->ui->Loop().Send([&] {
        auto* vsd = rig_->window->Find<platform::ui::UiCombo>(u"m_print_vsd");
        ASSERT_NE(vsd, nullptr);
        ASSERT_EQ(vsd->GetCount(), 2);
        EXPECT_EQ(vsd->GetItemAt(0)->GetText(), u"a");
        EXPECT_EQ(vsd->GetItemAt(1)->GetText(), u"b");
        EXPECT_EQ(rig_->window->FindControl(u"vsd_path")->GetBkColor(), 0xFF00FF00u);
        EXPECT_EQ(rig_->window->FindControl(u"statusled")->GetText(), u"");
        EXPECT_FALSE(rig_->window->FindControl(u"front_sucking")->IsVisible());
        EXPECT_FALSE(rig_->window->FindControl(u"after_sucking")->IsVisible());
    });

    // The dialog was asked to close the wizard, refresh the printer type and fit the window.
    const std::vector<uint32_t> dialog = rig_->DialogMessages();
    // 0x400 is WM_USER. The first three messages and the last are pinned with their order; others
    // may come in between, so the list is only checked for a minimum length.
    ASSERT_GE(dialog.size(), 4u);
    EXPECT_EQ(dialog[0], 0x400u + 199);
    EXPECT_EQ(dialog[1], 0x400u + 152);
    EXPECT_EQ(dialog[2], 0x400u + 153);
    EXPECT_EQ(dialog.back(), 0x400u + 152);
    EXPECT_TRUE(rig_->config->IsVsdLoaded());

    const std::string log = DayLog();
    // Setting this environment variable prints the day log, which helps when one of the texts
    // below is not found.
    if (std::getenv("STARTUP_DUMP")) std::fputs(log.c_str(), stderr);
    for (const char* text : {"开始读取配置", "GetEEPROMConfig_Start", "GetEEPROMConfig_End", "读取配置完成",
                             "初始化界面完成", "CheckWaveMB", "WaveOK", "头板版本:9100"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
}

TEST_F(StartupRead, TheWriteQueueHoldsTheWritesPendingBeforeTheReadTheDefaultsAndTheClearedValues) {
    StartBoards({0x1008, 0x1004, 0x18});
    // Pending before the read (a link that came back): kept in its place, and what the settings
    // show instead of the board's byte.
    const int32_t pendingAt = Address("m_speed_y");
    // The exclusive or with 0x5A flips four bits, so the pending value differs from the board's
    // byte whatever that is.
    const uint8_t pendingValue = uint8_t(images_[0][size_t(pendingAt)] ^ 0x5A);
    // Queued before the read starts, as the test is about writes the read finds waiting.
    rig_->writeQueue.QueueEepromByte(pendingAt, pendingValue, 0);
    rig_->Read();
    std::map<int32_t, uint8_t> expected = ExpectedWrites(images_[0]);
    // The sample machine has blank automatic settings and one erased grille spacing.
    ASSERT_GE(expected.size(), 2u + 11 + 8 + 2);
    EXPECT_EQ(expected.count(Address("m_grille_spacer01")), 0u);
    // The pending address must not be one the read writes itself, or the expected value for it
    // would be ambiguous.
    ASSERT_EQ(expected.count(pendingAt), 0u);
    expected[pendingAt] = pendingValue;
    // The read adds its writes behind the pending one and must not move or drop it.
    EXPECT_EQ(rig_->writeQueue.Snapshot().front(), (EepromWriteRequest{pendingAt, pendingValue, 0}));
    EXPECT_EQ(rig_->messages->GetMessage(CParamStore::kSettingsMessage)->rawbuf[pendingAt], pendingValue);
    std::map<int32_t, uint8_t> queued;
    for (const EepromWriteRequest& r : rig_->writeQueue.Snapshot()) {
        EXPECT_EQ(r.boardIndex, 0);
        // The insertion fails for an address already in the map, so a byte queued twice is
        // reported even if both values agree.
        EXPECT_TRUE(queued.emplace(r.address, r.value).second) << r.address;
    }
    EXPECT_EQ(queued, expected);
}

TEST_F(StartupRead, OnlyTheFirstBoardIsReadWholeAndAFailedBlockSkipsTheLaterBoards) {
    StartBoards({0x1008, 0x1004, 0x18});
    // Board 1 answers every read of its first block with a wrong start address.
    FaultPlan faults;
    faults.wrongStartAddress = 4;
    // As many wrong answers as the link makes attempts: the first block fails for good, and the
    // fault is then used up, so board 1's later blocks are read normally.
    faults.wrongStartCount = Cwinpcap::kMaxBlockReadAttempts;
    boards_[1].sim->SetFaults(faults);
    const auto start = Clock::now();
    rig_->Read();
    // A generous limit that still catches a read hanging on the faulty block.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 30.0);

    const uint8_t* image1 = rig_->eeprom->ParameterImage(1);
    const uint8_t* image2 = rig_->eeprom->ParameterImage(2);
    // A block is 128 bytes. The failure of board 1 leaves this block blank for it and for board 2,
    // while bytes 128 to 1279 arrive for both.
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(image1[i], 0xFF) << i;  // kept
        ASSERT_EQ(image2[i], 0xFF) << i;  // skipped after board 1 failed
    }
    EXPECT_EQ(std::memcmp(image2 + 128, images_[2].data() + 128, 1280 - 128), 0);
    EXPECT_EQ(std::memcmp(image1 + 128, images_[1].data() + 128, 1280 - 128), 0);
    // Boards after the first are read in their first 1280 bytes only.
    for (int i = 1280; i < 9728; i += 97) EXPECT_EQ(image2[i], 0xFF) << i;
    // Board 0 is read before the failing board and in full, all 9728 bytes.
    EXPECT_EQ(std::memcmp(rig_->eeprom->ParameterImage(0), images_[0].data(), 9728), 0);
    // A failed block still counts as done, or the progress would stop short of the end.
    EXPECT_EQ(rig_->config->GetProgress(), 100.0);
}

TEST_F(StartupRead, LinkLostDuringTheReadEndsItWithoutThePanelOrTheChecks) {
    // The short timeout of one second lets requests to the stopped boards fail quickly.
    StartBoards({0x1008, 0x1004, 0x18}, 1.0);
    // Lets the cutting thread leave its loop even if the read ends before 30 percent is reached;
    // it is set before the join for that reason.
    std::atomic<bool> done{false};
    std::thread cut([&] {
        while (!done && rig_->config->GetProgress() < 30.0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (auto& b : boards_) b.sim->Stop();
    });
    const auto start = Clock::now();
    rig_->Read();
    done = true;
    cut.join();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 30.0);
    // The ready flag is set after a failed read too, so whoever waits for it is not held up by a
    // lost link.
    EXPECT_EQ(rig_->state.ready.load(), 1);
    EXPECT_FALSE(rig_->config->IsConfigurationReading());
    EXPECT_LT(rig_->config->GetProgress(), 100.0);
    EXPECT_GE(rig_->config->GetLowestProgress(), 0.0);
    // The checks were not started, so their flag stays set until the next complete read.
    EXPECT_TRUE(rig_->config->IsStartupCheckRunning());
    EXPECT_EQ(DayLog().find("初始化界面完成"), std::string::npos);
}

TEST_F(StartupRead, ABoardWithoutHeadBoardVersionDoesNotHoldTheChecks) {
    StartBoards({0x1008}, 5.0, 0);
    const auto start = Clock::now();
    rig_->Read();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The wait for the version has a limit of its own; 20 seconds are allowed on top for the read
    // and the checks.
    EXPECT_LT(seconds, CParamStore::kHeadBoardVersionWaitSeconds + 20.0);
    EXPECT_FALSE(rig_->config->IsStartupCheckRunning());
    // The version is logged as four hex digits, so a missing one reads 0000.
    EXPECT_NE(DayLog().find("头板版本:0000"), std::string::npos);
}

TEST_F(StartupRead, AFactoryTestMachineStartsWithZeroStatisticsOnItsBoard) {
    const std::string types = "Test_0_4_FactoryTest_Y_M_C_K";
    // Written before StartBoards, because the rig and its store are built there. The main image
    // has printer type 0, which picks this entry.
    ASSERT_TRUE(WriteTextFile(Exe("printerdef.txt"), types.data(), int32_t(types.size())));
    StartBoards({0x1008});
    const char* const totals[] = {"m_print_area", "m_print_length", "m_print_time"};
    // Makes sure the totals are not zero to begin with; otherwise the checks after the read would
    // pass without anything having been cleared.
    for (const char* key : totals)
        ASSERT_NE(std::vector<uint8_t>(images_[0].begin() + Address(key), images_[0].begin() + Address(key) + 8),
                  std::vector<uint8_t>(8, 0)) << key;
    rig_->Read();
    ASSERT_TRUE(rig_->store->IsFactoryTest());
    Decode* codec = rig_->messages->GetCodec();
    _Message* info = rig_->config->GetBoardInfo(0);
    for (const char* key : {"m_print_area", "m_print_length", "m_print_time"})
        EXPECT_EQ(codec->getParmentValue(info, key), 0.0) << key;
    // Looks at the simulated board's memory, not just at the message: the zeros must have been
    // written to all eight bytes of each total.
    for (const char* key : totals)
        for (int a = Address(key); a < Address(key) + 8; ++a) EXPECT_EQ(boards_[0].sim->EepromByte(uint32_t(a)), 0) << a;
}

TEST_F(StartupRead, NineBoardsAreAllRead) {
    // Three rounds of 8 + 4 + 2 heads make 42. Board 8 starts after two full rounds and two
    // boards: 14 + 14 + 8 + 4 = 40.
    StartBoards({0x1008, 0x1004, 0x18, 0x1008, 0x1004, 0x18, 0x1008, 0x1004, 0x18});
    rig_->Read();
    Decode* codec = rig_->messages->GetCodec();
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(std::memcmp(rig_->eeprom->ParameterImage(k), images_[size_t(k)].data(), 1280), 0) << k;
        _Message* info = rig_->config->GetBoardInfo(k);
        ASSERT_NE(info, nullptr) << k;
        EXPECT_EQ(CountMismatches(codec, info, images_[size_t(k)]), 0) << k;
    }
    EXPECT_EQ(rig_->links->Board(8)->GetHeadOffset(), 40);
    EXPECT_EQ(rig_->config->GetHeadTable().size(), 42u);
    EXPECT_EQ(rig_->config->GetProgress(), 100.0);
}

TEST_F(StartupRead, SingleEepromModeGivesEveryFurtherBoardTheMainBoardsId) {
    const std::string one = "1";
    // The mode is set by this file, which has to be there before the rig is built.
    ASSERT_TRUE(WriteTextFile(Exe("single_eeprom.txt"), one.data(), 1));
    StartBoards({0x1008, 0x1004, 0x18});
    ASSERT_TRUE(rig_->store->IsSingleEepromMode());
    rig_->Read();
    const int32_t id = rig_->config->GetBoardZeroId();
    _Message* info0 = rig_->config->GetBoardInfo(0);
    // The id is a signed 32-bit number while the message gives a double, so both are brought to
    // unsigned before comparing; a large id would otherwise look negative on one side.
    EXPECT_EQ(uint32_t(id), CParamStore::ToUint32Wrapped(rig_->messages->GetCodec()->getParmentValue(info0, "m_board_id")));
    EXPECT_EQ(rig_->links->Board(1)->GetBoardId(), id);
    EXPECT_EQ(rig_->links->Board(2)->GetBoardId(), id);
    EXPECT_EQ(rig_->config->GetProgress(), 100.0);
}

TEST_F(StartupRead, TheReadThreadOfAnOfflineStartClearsItsJobFlags) {
    StartBoards({0x1004});  // four heads: a head layout would set 4
    std::atomic<uint8_t> offline{1};
    rig_->state.printJobRunning = 1;  // an offline start runs the job thread first
    // The thread clears the flag through this pointer, so the variable must live until the join on
    // the next line.
    rig_->config->StartReadConfigThread(&offline);
    rig_->config->JoinReadConfigThread();
    // Comes after the join of the read thread, since the checks are started by the read.
    rig_->config->JoinStartupChecks();
    EXPECT_EQ(offline.load(), 0);
    EXPECT_EQ(rig_->state.printJobRunning.load(), 0);
    EXPECT_FALSE(rig_->config->IsRipCacheJob());
    EXPECT_EQ(rig_->state.ready.load(), 1);
    // With the job thread running the head layout is left alone.
    EXPECT_EQ(rig_->links->Board(0)->GetWaveHeadsPerBoard(), 8);
    // The read has used up the link-up event; one left over would ask for the same read again.
    EXPECT_FALSE(rig_->links->Board(0)->PeekLinkUpEvent());
}

TEST_F(StartupRead, ALinkComingBackUpReadsAgain) {
    StartBoards({0x1008});
    // Reads on the calling thread, so only the checks are left to wait for before the progress is
    // looked at.
    rig_->config->OnLinkUp();
    rig_->config->JoinStartupChecks();
    EXPECT_EQ(rig_->config->GetProgress(), 100.0);
    EXPECT_FALSE(rig_->links->Board(0)->PeekLinkUpEvent());
}

TEST_F(StartupRead, ASecondReadWhileOneRunsReturnsAtOnce) {
    StartBoards({0x1008});
    // Calls LoadConfiguration directly so that the second call below meets it halfway.
    std::thread first([&] { rig_->config->LoadConfiguration(); });
    // Waits until the first read is really fetching blocks. Without this the second call could
    // come too early and become the read itself.
    ASSERT_TRUE([&] {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end && !rig_->config->IsBlockReading()) std::this_thread::yield();
        return rig_->config->IsBlockReading();
    }());
    const auto start = Clock::now();
    rig_->config->LoadConfiguration();
    // A full second is far more than a refused call needs, and shows that it did not wait for the
    // running read.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0);
    EXPECT_EQ(rig_->state.ready.load(), 1);
    // The progress belongs to the first read, so it can be checked only after that read and its
    // checks have ended.
    first.join();
    rig_->config->JoinStartupChecks();
    EXPECT_EQ(rig_->config->GetProgress(), 100.0);
}

}  // namespace

// The panel's line count from "m_led_line_count": 2 n + 2 lines, more than four and the blank 255
// fall back to two.
TEST_F(StartupRead, PanelLineCountFollowsTheLedSetting) {
    StartBoards({0x9100});
    // Setting 1 gives 2 * 1 + 2 = 4 lines, the largest count allowed. Setting 2 would give 6 and
    // 255 would give 512, so both fall back to 2.
    const std::pair<double, int> cases[] = {{0, 2}, {1, 4}, {2, 2}, {255, 2}};
    for (const auto& [setting, lines] : cases) {
        SCOPED_TRACE(setting);
        std::vector<std::string> changes;
        rig_->store->SetParam("m_led_line_count", setting, changes);
        // Confirms that the store took the setting, so a wrong line count below points to the
        // reload.
        ASSERT_EQ(rig_->store->GetValue("m_led_line_count"), setting);
        // The count is worked out from the store on this call, so no full read is needed between
        // the cases.
        rig_->config->ReloadLedLineCount();
        EXPECT_EQ(rig_->config->GetLedLineCount(), lines);
    }
}
