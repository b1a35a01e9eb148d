// Settings written back to a boardsim program over a veth pair while the board is cut off and
// joined again (the program's own cut: nothing leaves it, nothing that arrives is seen), with and
// without the configuration read that a returning link starts, and a board whose EEPROM cell does
// not keep its bits. What the board holds is read from its EEPROM dump, not over the link.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <thread>

#include "VethNetwork.h"
#include "WaitFor.h"
#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "codec/Message.h"
#include "common/LangText.h"
#include "operations/settings/EepromQueueWriter.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/ScriptedPrompts.h"
#include "tests/boardlink/support/StartupRig.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tests/BuildPaths.h"

#ifdef BOARDSIM_PROGRAM

namespace {

using Clock = std::chrono::steady_clock;
using namespace platform::ui;

constexpr int kQueuedBytes = 400;
constexpr double kCutSeconds = 3.0;

class WriteBackVeth : public ProgramFolderTest {
protected:
    void SetUp() override {
        const std::string why = VethNetwork::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        ASSERT_TRUE(platform::MakeDir(Exe("temp")));
    }
    void TearDown() override {
        StopWatcher();
        writer_.reset();
        prompts_.reset();
        rig_.reset();
        net_.reset();
        if (!IsSkipped()) ProgramFolderTest::TearDown();
    }

    // One board on a veth pair, seeded with a random image, and the main window's parts with the
    // EEPROM write-queue thread wired as the main window wires it (not started yet).
    void StartBoard(double timeout, const std::vector<std::string>& extra = {}) {
        net_ = std::make_unique<VethNetwork>(1);
        ASSERT_TRUE(net_->ok()) << net_->error();
        image_ = startuprig::MakeImage(300, true, 8);
        const std::string seed = Exe("board-in.bin");
        std::ofstream(seed, std::ios::binary)
            .write(reinterpret_cast<const char*>(image_.data()), std::streamsize(image_.size()));
        std::vector<std::string> argv = {BOARDSIM_PROGRAM, "--adapter", net_->BoardAdapter(0), "--status-ms", "20",
                                         "--header-type", "4104", "--eeprom", seed, "--eeprom-out", Exe("board-out.bin")};
        argv.insert(argv.end(), extra.begin(), extra.end());
        pid_ = net_->SpawnInBoardNamespace(argv);
        ASSERT_GT(pid_, 0);
        const std::string pc = net_->PcAdapter(0);
        rig_ = std::make_unique<startuprig::Rig>(
            1, [&](BoardLinkSet& links) { links.SetBoardAdapters({pc}); }, timeout);
        ASSERT_TRUE(rig_->Connect(20));

        prompts_ = std::make_unique<UiPrompts>(rig_->ui->Loop(), script_);
        writer_ = std::make_unique<EepromQueueWriter>(rig_->writeQueue);
        writer_->SetWriteByte([this](uint32_t address, uint32_t value, int32_t board) {
            return rig_->eeprom->WriteEepromByte(address, value, board);
        });
        writer_->SetLinkLostTest([this] { return rig_->links->IsLinkLost(); });
        writer_->SetLinkUpTest([this] { return rig_->links->IsLinkUp(); });
        writer_->SetParameterName([this](int32_t address) { return rig_->writeBack->ParameterNameAt(address); });
        writer_->SetShowMessage([this](const std::string& zh, const std::string& en, int, bool) {
            prompts_->MessageBox(platform::Utf8ToUtf16(PickLangString(zh, en)), u"", MB_OK);
        });
        writer_->SetLogLock(rig_->links->LogLock());
    }

    Decode* Codec() const { return rig_->messages->GetCodec(); }
    _Message* Settings() const { return rig_->messages->GetMessage(CParamStore::kSettingsMessage); }

    // Bytes of settings parameters that no configuration read changes by itself (the suction
    // settings, the automatic defaults, the language) and that lie outside the protected bytes and
    // the board information, lowest first.
    static std::vector<int32_t> PlainSettingBytes(Decode* codec, _Message* settings, size_t count) {
        static const char* const kSetByTheRead[] = {"recv", "m_auto", "auto_wet", "m_grille_space", "language"};
        std::set<int32_t> bytes;
        for (int i = 0; i < codec->getParmCount(settings); ++i) {
            const std::string key = codec->getparamID(settings, i);
            if (std::any_of(std::begin(kSetByTheRead), std::end(kSetByTheRead),
                            [&](const char* prefix) { return key.rfind(prefix, 0) == 0; }))
                continue;
            int start = 0, n = 0;
            codec->get_parmrawpos(settings, i, &start, &n);
            for (int b = 0; b < n; ++b) {
                const int32_t address = start - 1 + b;
                if (address >= 4 && (address < 1024 || address >= 1100) && address < 9728) bytes.insert(address);
            }
        }
        std::vector<int32_t> out(bytes.begin(), bytes.end());
        if (out.size() > count) out.resize(count);
        return out;
    }
    std::vector<int32_t> PlainSettingBytes(size_t count) const { return PlainSettingBytes(Codec(), Settings(), count); }

    // Queues a new value for each byte, always other than what the board holds.
    std::map<int32_t, uint8_t> QueueChanges(const std::vector<int32_t>& addresses) {
        std::mt19937 random(11);
        std::map<int32_t, uint8_t> changes;
        for (int32_t a : addresses) {
            const uint8_t value = uint8_t(image_[size_t(a)] ^ uint8_t(1 + random() % 255));
            changes[a] = value;
            rig_->writeQueue.QueueEepromByte(a, value, 0);
        }
        return changes;
    }

    // Ends the board program and reads the EEPROM it held.
    std::vector<uint8_t> BoardEeprom() {
        net_->Kill(pid_);
        std::ifstream in(Exe("board-out.bin"), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // Cuts the board off once `written` bytes are on their way, for kCutSeconds.
    void CutMidQueue(uint64_t written, bool expectLoss) {
        ASSERT_TRUE(WaitFor([&] { return writer_->GetWrittenCount() >= written; }, 60));
        ASSERT_EQ(kill(pid_, SIGUSR1), 0);
        const auto cutAt = Clock::now();
        if (expectLoss) {
            ASSERT_TRUE(WaitFor([&] { return writer_->IsPausedByLinkLoss(); }, kCutSeconds + 5));
        }
        std::this_thread::sleep_until(cutAt + std::chrono::duration<double>(kCutSeconds));
        pendingAtJoin_ = rig_->writeQueue.GetEepromQueueSize();
        ASSERT_EQ(kill(pid_, SIGUSR2), 0);
    }

    bool Drained() const { return rig_->writeQueue.PendingWrites().empty(); }

    std::vector<std::u16string> Boxes() const {
        std::vector<std::u16string> texts;
        for (const ShownPrompt& p : script_.Shown()) texts.push_back(p.box.text);
        return texts;
    }

    // What the board status step does on reconnection: once every board reported its link up
    // again and the link is not lost, wait a second and read the configuration again.
    void StartWatcher() {
        watcher_ = std::thread([this] {
            while (!stopWatcher_.load()) {
                if (!rig_->links->IsLinkLost() && rig_->links->AllBoardsReportedLinkUp()) {
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                    for (Cwinpcap* link : rig_->links->Boards()) link->TakeLinkUpEvent();
                    pendingAtReload_ = rig_->writeQueue.GetEepromQueueSize();
                    rig_->config->OnLinkUp();
                    rig_->config->JoinStartupChecks();
                    ++reloads_;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    void StopWatcher() {
        stopWatcher_ = true;
        if (watcher_.joinable()) watcher_.join();
    }

    std::unique_ptr<VethNetwork> net_;
    pid_t pid_ = -1;
    std::vector<uint8_t> image_;
    std::unique_ptr<startuprig::Rig> rig_;
    ScriptedPrompts script_;
    std::unique_ptr<UiPrompts> prompts_;
    std::unique_ptr<EepromQueueWriter> writer_;
    size_t pendingAtJoin_ = 0;
    std::thread watcher_;
    std::atomic<bool> stopWatcher_{false};
    std::atomic<size_t> pendingAtReload_{0};
    std::atomic<int> reloads_{0};
};

struct CutCase {
    double timeout;
    bool lossDeclared;  // the cut outlasts the time-out
};

// Named by value, so the test's listed name does not carry the struct's padding bytes.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.timeout << " s time-out"; }

class WriteBackCut : public WriteBackVeth, public testing::WithParamInterface<CutCase> {};

TEST_P(WriteBackCut, EveryQueuedByteReachesTheBoardAcrossACutInBothDirections) {
    const CutCase c = GetParam();
    StartBoard(c.timeout);
    const std::map<int32_t, uint8_t> changes = QueueChanges(PlainSettingBytes(kQueuedBytes));
    ASSERT_EQ(changes.size(), size_t(kQueuedBytes));
    writer_->Start();
    CutMidQueue(60, c.lossDeclared);
    EXPECT_GT(pendingAtJoin_, 0u);
    ASSERT_TRUE(WaitFor([&] { return Drained(); }, 180));
    writer_->Stop();

    EXPECT_EQ(writer_->GetWrittenCount(), uint64_t(kQueuedBytes));
    EXPECT_EQ(writer_->GetFailedCount(), 0u);
    if (c.lossDeclared) {
        EXPECT_GE(writer_->GetPutBackCount(), 1u);  // the write the cut caught
    }
    const std::vector<uint8_t> board = BoardEeprom();
    ASSERT_EQ(board.size(), image_.size());
    // Every change on the board, and nothing else changed.
    int wrong = 0;
    for (int32_t a = 0; a < 9728; ++a) {
        const auto change = changes.find(a);
        const uint8_t expected = change != changes.end() ? change->second : image_[size_t(a)];
        if (board[size_t(a)] != expected && ++wrong <= 5) ADD_FAILURE() << "address " << a;
    }
    EXPECT_EQ(wrong, 0);
    // The operator heard of a declared loss once, and of nothing else.
    const std::vector<std::u16string> boxes = Boxes();
    if (c.lossDeclared) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], platform::Utf8ToUtf16(EepromQueueWriter::kLinkLostTextZh));
    } else {
        EXPECT_TRUE(boxes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(TimeOuts, WriteBackCut, testing::Values(CutCase{1.0, true}, CutCase{5.0, false}),
                         [](const testing::TestParamInfo<CutCase>& info) {
                             return info.param.lossDeclared ? std::string("LossDeclared") : std::string("ShorterThanTheTimeOut");
                         });

TEST_F(WriteBackVeth, TheConfigurationReadOfTheReturningLinkKeepsAndShowsThePendingChanges) {
    // Replies a little late, as over a busy network: the changes cannot all go out in the second
    // before the read starts.
    StartBoard(1.0, {"--delay-ms", "4"});
    rig_->Read();  // the read at start-up
    const std::map<int32_t, uint8_t> changes = QueueChanges(PlainSettingBytes(kQueuedBytes));
    StartWatcher();
    writer_->Start();
    CutMidQueue(20, true);
    ASSERT_TRUE(WaitFor([&] { return reloads_.load() == 1; }, 60));
    ASSERT_TRUE(WaitFor([&] { return Drained(); }, 180));
    writer_->Stop();
    StopWatcher();

    // The read ran while changes were still waiting, and took none of them away.
    EXPECT_GT(pendingAtReload_.load(), 0u);
    EXPECT_EQ(rig_->config->GetProgress(), 100.0);
    EXPECT_EQ(writer_->GetFailedCount(), 0u);
    // The settings show the operator's values, not the old ones the boards gave the read.
    const _Message* settings = Settings();
    int shownWrong = 0;
    for (const auto& [address, value] : changes)
        if (settings->rawbuf[address] != value && ++shownWrong <= 5) ADD_FAILURE() << "shown, address " << address;
    EXPECT_EQ(shownWrong, 0);
    const std::vector<uint8_t> board = BoardEeprom();
    ASSERT_EQ(board.size(), image_.size());
    int wrong = 0;
    for (const auto& [address, value] : changes)
        if (board[size_t(address)] != value && ++wrong <= 5) ADD_FAILURE() << "board, address " << address;
    EXPECT_EQ(wrong, 0);
}

TEST_F(WriteBackVeth, ACellThatDoesNotKeepItsBitsIsToldOnceByName) {
    // Three four-byte settings; the middle one's first two bytes have bit 0 stuck at the level its
    // new value does not have.
    const std::unique_ptr<Decode> defs = LoadBoardDefinitions();
    ASSERT_NE(defs, nullptr);
    _Message* layout = defs->create_msg_by_Name("EEPROM设置");
    const std::vector<int32_t> plain = PlainSettingBytes(defs.get(), layout, 100000);
    const std::set<int32_t> plainSet(plain.begin(), plain.end());
    std::vector<std::string> keys;
    for (int i = 0; i < defs->getParmCount(layout) && keys.size() < 3; ++i) {
        int start = 0, n = 0;
        defs->get_parmrawpos(layout, i, &start, &n);
        const std::string key = defs->getparamID(layout, i);
        if (n != 4 || defs->getIndex(layout, key) != i) continue;
        bool plainBytes = true;
        for (int b = 0; b < n; ++b) plainBytes = plainBytes && plainSet.count(start - 1 + b) != 0;
        if (plainBytes) keys.push_back(key);
    }
    ASSERT_EQ(keys.size(), 3u);
    const std::string stuckKey = keys[1];
    const double values[] = {1234.0, 56789.0, 4321.0};
    for (size_t k = 0; k < keys.size(); ++k) defs->setValue(layout, keys[k], values[k]);
    std::vector<uint8_t> raw(sizeof layout->rawbuf);
    defs->recode_msg(layout, raw.data());
    auto at = [&](const std::string& key) { return defs->getParmStartByte(layout, defs->getIndex(layout, key)) - 1; };
    const int32_t stuckAt = at(stuckKey);
    std::vector<std::string> stuck;
    for (int b = 0; b < 2; ++b) {
        const uint8_t level = uint8_t((raw[size_t(stuckAt + b)] & 1) ^ 1);
        stuck.insert(stuck.end(), {"--stuck", std::to_string(stuckAt + b) + ":1:" + std::to_string(level)});
    }

    StartBoard(5.0, stuck);
    _Message* settings = Settings();
    for (size_t k = 0; k < keys.size(); ++k) Codec()->setValue(settings, keys[k], values[k]);
    EXPECT_EQ(rig_->writeBack->QueueSettingsWrite(), 0);
    ASSERT_EQ(rig_->writeQueue.GetEepromQueueSize(), 12u);
    writer_->Start();
    ASSERT_TRUE(WaitFor([&] { return Drained(); }, 120));
    writer_->Stop();

    EXPECT_EQ(writer_->GetFailedCount(), 2u);
    EXPECT_EQ(writer_->GetWrittenCount(), 10u);
    const std::vector<std::u16string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string told = platform::Utf16ToUtf8(boxes[0]);
    EXPECT_NE(told.find(stuckKey), std::string::npos) << told;
    EXPECT_EQ(told, EepromQueueWriter::WriteFailedTextZh(rig_->writeBack->ParameterNameAt(stuckAt)));
    const std::vector<uint8_t> board = BoardEeprom();
    ASSERT_EQ(board.size(), image_.size());
    for (const std::string& key : keys) {
        for (int b = 0; b < 4; ++b) {
            const size_t address = size_t(at(key) + b);
            const bool isStuck = key == stuckKey && b < 2;
            EXPECT_EQ(board[address], isStuck ? uint8_t(raw[address] ^ 1) : raw[address]) << key << " byte " << b;
        }
    }
    defs->ReleaseMessage(layout);
}

}  // namespace

#endif
