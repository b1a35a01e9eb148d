// The receive loop of a link over in-process adapters, driven step by step on a fake clock.
#include <gtest/gtest.h>

#include <memory>

#include "tests/boardlink/support/LinkTestFrames.h"
#include "boardlink/link/Cwinpcap.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/os/Clock.h"

using linktest::BoardFrame;

namespace {
class ReceiveLoop : public ::testing::Test {
protected:
    void SetUp() override {
        net_.AddAdapter("eth0");
        board_ = net_.Attach("eth1");
        link_.SetPortFactory(net_.Factory());
        link_.SetAdapterSource([] { return std::vector<std::string>{"eth0", "eth1"}; });
        link_.SetLinkSpeedSource([](const std::string&) { return 1e9; });
        link_.SetAdapterTable(&uses_);
        link_.SetBoardIndex(-1);
        link_.SetTimeout(5.0);
    }
    void Send() {
        auto f = BoardFrame(0);
        board_->Send(f.data(), f.size());
    }
    // Steps until the port has no more frames waiting.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) link_.ReceiveStep();
    }

    platform::FakeClock clock_{1000000};
    platform::ScopedClock useClock_{clock_};
    MemoryNetwork net_;
    std::unique_ptr<MemoryPort> board_;
    AdapterUseMap uses_;
    Cwinpcap link_;
};
}  // namespace

TEST_F(ReceiveLoop, SearchesAdaptersEveryTenthSecondAndSettlesOnTheBoardsOne) {
    link_.BeginReceive();
    EXPECT_EQ(link_.GetAdapterName(), "eth0");
    EXPECT_EQ(uses_["eth0"], 1);
    Send();  // on eth1: not heard yet
    Steps(3);
    EXPECT_FALSE(link_.IsConnected());
    clock_.Advance(101);
    Steps(1);  // switch
    EXPECT_EQ(link_.GetAdapterName(), "eth1");
    EXPECT_EQ(uses_["eth0"], 0);
    EXPECT_EQ(uses_["eth1"], 1);
    Send();
    Steps(2);
    EXPECT_TRUE(link_.IsConnected());
    EXPECT_TRUE(link_.TakeLinkUpEvent());
    EXPECT_EQ(link_.GetGoodAdapterName(), "eth1");
    EXPECT_EQ(link_.GetWorkingAdapterIndex(), 1);
    // Once found, silence never makes it search again.
    clock_.Advance(3000);
    Steps(3);
    EXPECT_EQ(link_.GetAdapterName(), "eth1");
}

TEST_F(ReceiveLoop, LinkGoesDownAfterTheTimeOutAndComesBackWithAnEvent) {
    link_.BeginReceive();
    clock_.Advance(101);
    Steps(1);
    Send();
    Steps(2);
    ASSERT_TRUE(link_.IsConnected());
    ASSERT_TRUE(link_.TakeLinkUpEvent());
    clock_.Advance(4900);
    Steps(2);
    EXPECT_TRUE(link_.IsConnected());
    clock_.Advance(200);
    Steps(1);
    EXPECT_FALSE(link_.IsConnected());
    EXPECT_FALSE(link_.PeekLinkUpEvent());
    EXPECT_GT(link_.SecondsSinceLastReceive(), 5.0);
    Send();
    Steps(2);
    EXPECT_TRUE(link_.IsConnected());
    EXPECT_TRUE(link_.TakeLinkUpEvent());
    EXPECT_LT(link_.SecondsSinceLastReceive(), 0.001);
    EXPECT_EQ(link_.GetAdapterName(), "eth1");
}

TEST_F(ReceiveLoop, ConfiguredAdapterIsTheOnlyOneSearched) {
    link_.SetConfiguredAdapters({"eth1"});
    link_.BeginReceive();
    EXPECT_EQ(link_.GetAdapterList(), (std::vector<std::string>{"eth1"}));
    EXPECT_EQ(link_.GetAdapterName(), "eth1");
    Send();
    Steps(2);
    EXPECT_TRUE(link_.IsConnected());
}

TEST_F(ReceiveLoop, WrapRefreshesTheAdapterListWhileSearching) {
    int listings = 0;
    link_.SetAdapterSource([&] {
        ++listings;
        return listings == 1 ? std::vector<std::string>{"eth0"} : std::vector<std::string>{"eth0", "eth1"};
    });
    link_.BeginReceive();
    EXPECT_EQ(link_.GetAdapterName(), "eth0");
    clock_.Advance(101);
    Steps(1);  // end of a one-entry list: list read again, index 0
    EXPECT_EQ(listings, 2);
    EXPECT_EQ(link_.GetAdapterName(), "eth0");
    clock_.Advance(101);
    Steps(1);
    EXPECT_EQ(link_.GetAdapterName(), "eth1");
}

TEST(CwinpcapThread, DestroyingTheLinkStopsItsReceiveThread) {
    MemoryNetwork net;
    auto board = net.Attach("eth1");
    auto link = std::make_unique<Cwinpcap>();
    link->SetPortFactory(net.Factory());
    link->SetAdapterSource([] { return std::vector<std::string>{"eth1"}; });
    link->SetLinkSpeedSource([](const std::string&) { return 0.0; });
    link->SetBoardIndex(-1);
    link->StartReceiveThread();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!link->IsConnected() && std::chrono::steady_clock::now() < until) {
        auto f = BoardFrame(0);
        board->Send(f.data(), f.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(link->IsConnected());
    link.reset();  // joins; a hang here fails the test by its time-out
}

TEST(CwinpcapThread, StopEndsAThreadWaitingForAnyAdapter) {
    Cwinpcap link;
    link.SetAdapterSource([] { return std::vector<std::string>{}; });
    link.StartReceiveThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    link.StopReceiveThread();
    EXPECT_FALSE(link.IsConnected());
}

#include "common/FileIO.h"
#include "common/LogFile.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {
class AdapterSearchLog : public ProgramFolderTest {};

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
}  // namespace

TEST_F(AdapterSearchLog, AdaptersAreNamedOnceInTheDayLogAndNeverOnTheConsole) {
    ASSERT_TRUE(platform::MakeDir(Exe("Log")));
    platform::FakeClock clock(1000000);
    platform::ScopedClock use(clock);
    MemoryNetwork net;
    net.AddAdapter("eth0");
    net.AddAdapter("eth1");
    Cwinpcap link;
    link.SetPortFactory(net.Factory());
    link.SetAdapterSource([] { return std::vector<std::string>{"eth0", "eth1"}; });
    link.SetLinkSpeedSource([](const std::string&) { return 0.0; });
    link.SetBoardIndex(-1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    link.BeginReceive();
    for (int turn = 0; turn < 20; ++turn) {  // ten searches through both adapters, no board
        clock.Advance(101);
        link.ReceiveStep();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("Adapter"), std::string::npos) << out;
    EXPECT_EQ(err.find("Adapter"), std::string::npos) << err;
    const std::string log = ReadTextFile(GetDayLogPath());
    EXPECT_EQ(Count(log, ": 918 Adapter Name : eth0"), 1u) << log;
    EXPECT_EQ(Count(log, ": 918 Adapter Name : eth1"), 1u) << log;
    EXPECT_GE(Count(log, ": 3238 "), 19u);  // the search itself went on
}

namespace {
// Nine links of one machine searching nine adapters, stepped together on a fake clock; the
// board of link k sits on adapter place[k].
struct NineLinks {
    static constexpr int kBoards = 9;
    explicit NineLinks(const std::vector<int>& place) {
        for (int a = 0; a < kBoards; ++a) names.push_back("eth" + std::to_string(a));
        for (int k = 0; k < kBoards; ++k) boards.push_back(net.Attach(names[size_t(place[size_t(k)])]));
        for (int k = 0; k < kBoards; ++k) {
            auto link = std::make_unique<Cwinpcap>();
            link->SetPortFactory(net.Factory());
            link->SetAdapterSource([this] { return names; });
            link->SetLinkSpeedSource([](const std::string&) { return 1e10; });
            link->SetAdapterTable(&uses);
            link->SetBoardSightings(&sightings);
            link->SetBoardIndex(k);
            link->SetTimeout(5.0);
            links.push_back(std::move(link));
        }
        for (auto& link : links) link->BeginReceive();
    }
    // Every board sends one frame and every link reads what reached it.
    void Round() {
        for (int k = 0; k < kBoards; ++k) {
            auto f = BoardFrame(uint8_t(k));
            boards[size_t(k)]->Send(f.data(), f.size());
        }
        for (int step = 0; step < 3; ++step)
            for (auto& link : links) link->ReceiveStep();
    }
    int Connected() const {
        int n = 0;
        for (const auto& link : links) n += link->IsConnected() != 0;
        return n;
    }

    platform::FakeClock clock{1000000};
    platform::ScopedClock useClock{clock};
    MemoryNetwork net;
    std::vector<std::string> names;
    std::vector<std::unique_ptr<MemoryPort>> boards;
    AdapterUseMap uses;
    BoardSightings sightings;
    std::vector<std::unique_ptr<Cwinpcap>> links;
};
}  // namespace

// Boards cabled in the order of the adapters: every link opens its own board's adapter first and
// none waits out another board's.
TEST(AdapterSearch, NineLinksOnAdaptersInBoardOrderFindTheirBoardsWithoutASwitch) {
    NineLinks nine({0, 1, 2, 3, 4, 5, 6, 7, 8});
    for (int k = 0; k < NineLinks::kBoards; ++k) EXPECT_EQ(nine.links[size_t(k)]->GetAdapterName(), nine.names[size_t(k)]);
    nine.Round();
    EXPECT_EQ(nine.Connected(), NineLinks::kBoards);
}

// Boards cabled in the reverse order: a link goes from its first adapter straight to the one where
// another link heard its board, one switch each, not k switches for link k.
TEST(AdapterSearch, NineLinksOnAdaptersInReverseOrderSwitchOnceToWhereTheirBoardWasHeard) {
    NineLinks nine({8, 7, 6, 5, 4, 3, 2, 1, 0});
    nine.Round();
    EXPECT_EQ(nine.Connected(), 1);  // the middle board sits on the middle adapter
    nine.clock.Advance(101);
    for (auto& link : nine.links) link->ReceiveStep();  // one switch each
    nine.Round();
    EXPECT_EQ(nine.Connected(), NineLinks::kBoards);
    for (int k = 0; k < NineLinks::kBoards; ++k)
        EXPECT_EQ(nine.links[size_t(k)]->GetGoodAdapterName(), nine.names[size_t(8 - k)]) << "link " << k;
}
