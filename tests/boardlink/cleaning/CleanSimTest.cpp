// Cleaning steps against the simulated main board: the frames each step sends and what the
// board does with them.
#include <memory>
#include <string>
#include <vector>

#include "boardlink/cleaning/CleanMachineLink.h"
#include "boardlink/cleaning/CleanStepExecutor.h"
#include "boardlink/motion/PeripheralDrive.h"
#include "common/LangText.h"
#include "tests/boardlink/support/MotionRig.h"
#include "tools/boardsim/BoardDefinitions.h"

namespace motiontest {
namespace {

constexpr uint32_t kParams = 6;  // "参数设置".command
constexpr uint32_t kMove = 3;
constexpr uint32_t kCarriageHome = 257;
constexpr uint32_t kInkStackHome = 260;
constexpr uint32_t kScraperHome = 261;

// Notes the board's drive word whenever a step sleeps (the pumps are on then), and those of the
// other boards.
class RecordingLink : public CleanMachineLink {
public:
    // The board isn't owned and has to outlive this link, so TearDown destroys machine_ first.
    RecordingLink(MotionControl& motion, PeripheralDrive& drive, CParamStore& store, Cwinpcap* board,
                  Services services, BoardSim& sim)
        : CleanMachineLink(motion, drive, store, board, std::move(services)), sim_(sim)
    {
    }
    void Sleep(int ms) override
    {
        // The words are noted before the base class sleeps, so they show what was switched on when
        // the wait began. Each call adds one entry to both lists: otherWordsWhileSleeping[s][b]
        // belongs to sleep s and to board b + 1.
        wordsWhileSleeping.push_back(sim_.DriveWord());
        std::vector<uint32_t> others;
        for (BoardSim* other : otherBoards)
            others.push_back(other->DriveWord());
        otherWordsWhileSleeping.push_back(others);
        CleanMachineLink::Sleep(ms);
    }
    std::vector<uint32_t> wordsWhileSleeping;
    std::vector<BoardSim*> otherBoards;
    std::vector<std::vector<uint32_t>> otherWordsWhileSleeping;

private:
    BoardSim& sim_;
};

class CleanSim : public MotionRig {
protected:
    void Start(double clockScale = 50.0)
    {
        // The language is a global, so it is kept here and put back in TearDown. It has to be set
        // before a step is built, because GetCleanStepName picks the name by it and a name in the
        // other language is refused.
        oldLanguage_ = g_englishMode.load();
        g_englishMode = true;
        StartBoard(clockScale);
        // No step here is about the link time-out: 5 s, so a loaded machine holding the board's
        // frames back for a second reads as no lost link (and no failed send).
        link_->SetTimeout(5.0);
        SetSetting("pallet_height", 3000);
        SetSetting("m_speed_z", 3000);
        // The M5 moves of the parameter test pass no speed and expect this 50000 as their maximum
        // speed.
        SetSetting("scrape_speed", 50000);
        SetSetting("terminal_position", 150000);
        drive_ = std::make_unique<PeripheralDrive>(state_, *set_, *store_, *motion_, lamps_);
        drive_->SetBoards({link_.get()});
        CleanMachineLink::Services services;
        services.isLinkLost = [this] { return link_->IsConnected() == 0; };
        services.isCleaningConfigRead = [] { return true; };
        services.flashSpray = [this](int, int, int, double, bool) { return ++flashes_, true; };
        services.showMessage = [this](const std::string& text) { messages_.push_back(text); };
        machine_ = std::make_unique<RecordingLink>(*motion_, *drive_, *store_, link_.get(), services, *board_);
        // Whatever was sent while the rig came up is thrown away, so a test counts just the frames
        // of its own steps.
        SettleSensors();
        TakeSent();
    }
    void TearDown() override
    {
        // machine_ works on drive_, and drive_ has been given raw pointers to the links, so they
        // go in that order before a link is destroyed. The links' receive threads stop before the
        // boards do, and the base class takes down link_ and board_ last.
        machine_.reset();
        drive_.reset();
        for (auto& link : otherLinks_)
            link->StopReceiveThread();
        for (auto& board : otherBoards_)
            board->Stop();
        otherLinks_.clear();
        otherBoards_.clear();
        g_englishMode = oldLanguage_;
        MotionRig::TearDown();
    }

    // Boards 1 .. count-1, each on an adapter of its own, linked and handed to the drive word.
    void AddBoards(int count)
    {
        // Needs Start to have run, since it uses link_, drive_ and machine_. The position in this
        // list is the board index, so board 0's link comes first.
        std::vector<Cwinpcap*> links{link_.get()};
        for (int i = 1; i < count; ++i) {
            const std::string adapter = "mem" + std::to_string(i);
            otherCodecs_.push_back(LoadBoardDefinitions());
            otherPorts_.push_back(net_.Attach(adapter));
            BoardSimConfig config;
            config.boardByte = static_cast<uint8_t>(i);
            config.statusInterval = 0.002;
            otherBoards_.push_back(std::make_unique<BoardSim>(*otherPorts_.back(), *otherCodecs_.back(), config));
            otherBoards_.back()->Start();
            auto link = std::make_unique<Cwinpcap>();
            link->SetPortFactory(net_.Factory());
            link->SetAdapterSource([adapter] { return std::vector<std::string>{adapter}; });
            link->SetLinkSpeedSource([](const std::string&) { return 0.0; });
            link->SetBoardIndex(i);
            link->SetBoardNumber(i + 1);
            link->SetCodec(set_->GetCodec());
            link->SetTimeout(5.0);
            link->StartReceiveThread();
            ASSERT_TRUE(Eventually([&] { return link->IsConnected() != 0; }));
            links.push_back(link.get());
            otherLinks_.push_back(std::move(link));
            machine_->otherBoards.push_back(otherBoards_.back().get());
        }
        drive_->SetBoards(links);
    }

    // Builds the step with the name the current language gives its type, so the executor's name
    // check passes. Steps that need other fields, such as pumpMask or outputMask, go through the
    // overload below.
    bool Run(int type, uint32_t distance = 0, uint32_t speed = 0)
    {
        CleanStep step;
        step.stepType = static_cast<uint8_t>(type);
        step.stepName = GetCleanStepName(type);
        step.moveDistance = distance;
        step.moveSpeed = speed;
        return ExecuteCleanStep(*machine_, step);
    }
    bool Run(CleanStep step) { return ExecuteCleanStep(*machine_, step); }

    // Takes all frames sent so far and keeps just the moves; a homing frame among them is gone for
    // later checks.
    std::vector<Sent> Moves() { return WithCommand(TakeSent(), kMove); }

    bool oldLanguage_ = false;
    // Declared in this order because members are destroyed in reverse: a board refers to its port
    // and codec, so these two must go after it.
    std::vector<std::unique_ptr<Decode>> otherCodecs_;
    std::vector<std::unique_ptr<RawPort>> otherPorts_;
    std::vector<std::unique_ptr<BoardSim>> otherBoards_;
    std::vector<std::unique_ptr<Cwinpcap>> otherLinks_;
    std::unique_ptr<PeripheralDrive> drive_;
    std::unique_ptr<RecordingLink> machine_;
    std::vector<std::string> messages_;
    int flashes_ = 0;
};

// One row of the motor test. All rows run on the same rig, so position is the running total of the
// rows so far and their order matters: M5 goes up 400 and down 150 to 250, X goes left 5000 and
// right 2000 to 3000.
struct MoveCase {
    const char* what;
    int type;
    uint32_t distance, speed;
    int motor, direction;
    uint32_t maxSpeed;  // in "参数设置"
    double position;    // of the motor afterwards
};

TEST_F(CleanSim, MotorStepsSendParametersAndTheMove)
{
    Start();
    // Low speeds are raised to 800, except for the move to the right: 50 for M4 and 500 to the
    // left both become 800, while 500 to the right goes out as it is.
    const MoveCase cases[] = {
        {"M4 up, slow speed raised", kCleanM4MoveUp, 1200, 50, 4, 1, 800, 1200},
        {"M5 up", kCleanM5MoveUp, 400, 0, 5, 1, 50000, 400},
        {"M5 down", kCleanM5MoveDown, 150, 0, 5, 0, 50000, 250},
        {"S2 up", kCleanS2MoveUp, 90, 0, 6, 1, 8000, 90},
        {"X left, speed raised to 800", kCleanXMoveLeft, 5000, 500, 1, 1, 800, 5000},
        {"X right, speed 500 kept", kCleanXMoveRight, 2000, 500, 1, 0, 500, 3000},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Run(c.type, c.distance, c.speed));
        const std::vector<Sent> sent = TakeSent();
        const std::vector<Sent> params = WithCommand(sent, kParams);
        const std::vector<Sent> moves = WithCommand(sent, kMove);
        ASSERT_EQ(params.size(), 1u);
        ASSERT_EQ(moves.size(), 1u);
        // The same word number means different things in the two frames: word 28 is the maximum
        // speed in the parameters and the direction in the move, and the motor is word 44 in one
        // and word 36 in the other.
        EXPECT_EQ(params[0].Word(44), static_cast<uint32_t>(c.motor));
        EXPECT_EQ(params[0].Word(28), c.maxSpeed);
        EXPECT_EQ(params[0].Word(32), c.distance);
        EXPECT_EQ(moves[0].Word(28), static_cast<uint32_t>(c.direction));
        EXPECT_EQ(moves[0].Word(36), static_cast<uint32_t>(c.motor));
        // Read without waiting, so Run must not return before the motor has arrived.
        EXPECT_EQ(board_->MotorPosition(c.motor), c.position);
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(CleanSim, CarriageMoveIsRefusedWhileTheInkStackIsNearItsTop)
{
    Start();
    ASSERT_TRUE(motion_->MoveMotor(MotionControl::kMotorZ, 2600, 1, 8000));
    // Waits until the link's own copy shows 2600, so neither step is judged by a height from
    // before the raise.
    ASSERT_TRUE(Eventually([this] { return link_->GetParamValue("板卡状态", "Z_QEP1_Position") == 2600.0; }));
    TakeSent();
    EXPECT_FALSE(Run(kCleanXMoveLeft, 5000, 900));
    EXPECT_FALSE(Run(kCleanXMoveRight, 5000, 900));
    EXPECT_TRUE(Moves().empty());
    EXPECT_EQ(board_->MotorPosition(MotionControl::kMotorX), 0.0);
    // The refusal is silent: false is returned and no message appears.
    EXPECT_TRUE(messages_.empty());
}

TEST_F(CleanSim, InkStackStepsRaiseAndHome)
{
    // Both steps end on the ink-stack sensors: a slower clock lets status frames keep up.
    Start(5.0);
    EXPECT_TRUE(Run(kCleanZMoveUp, 200));
    EXPECT_EQ(board_->MotorPosition(MotionControl::kMotorZ), 200.0);
    const std::vector<Sent> raise = Moves();
    ASSERT_EQ(raise.size(), 1u);
    EXPECT_EQ(raise[0].Word(36), 3u);
    SettleSensors();
    EXPECT_TRUE(Run(kCleanZOrigin));
    EXPECT_EQ(WithCommand(TakeSent(), kInkStackHome).size(), 1u);
    EXPECT_EQ(board_->MotorPosition(MotionControl::kMotorZ), 0.0);
}

TEST_F(CleanSim, ScraperHomeStepParksTheScraper)
{
    // The step's result is the scraper sensor 300 ms after the motion: slow the clock so that
    // status frames reach the link within that time.
    Start(2.0);
    ASSERT_TRUE(Run(kCleanM5MoveUp, 5000));
    SettleSensors();
    // Without this check the test could pass with a scraper that had never left its origin.
    ASSERT_FALSE(motion_->IsScraperAtOrigin());
    TakeSent();
    EXPECT_TRUE(Run(kCleanM5Origin));
    EXPECT_EQ(WithCommand(TakeSent(), kScraperHome).size(), 1u);
    EXPECT_EQ(board_->MotorPosition(MotionControl::kMotorScraper), 0.0);
}

TEST_F(CleanSim, CarriageHomeStepSendsTheCarriageHome)
{
    Start();
    ASSERT_TRUE(Run(kCleanXMoveLeft, 10000, 100000));
    ASSERT_TRUE(Eventually([this] { return link_->GetParamValue("板卡状态", "Pose") == 10000.0; }));
    TakeSent();
    EXPECT_TRUE(Run(kCleanXOrigin));
    // On a slow machine the homing may be sent again when the start of the motion is missed.
    EXPECT_GE(WithCommand(TakeSent(), kCarriageHome).size(), 1u);
    // Polled because the origin sensor reaches the link through status frames, which may lag
    // behind the step's return.
    EXPECT_TRUE(Eventually([this] { return motion_->IsCarriageAtOrigin(); }));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(CleanSim, SuckInkSwitchesPumpsOnThenOff)
{
    Start();
    CleanStep step;
    step.stepType = kCleanSuckInk;
    step.stepName = GetCleanStepName(kCleanSuckInk);
    step.suctionSeconds = 1.5;
    // Pump numbers aren't bit numbers of the drive word: pumps 5 and 2 come out as bits 9 and 14.
    step.pumpMask[0] = (1u << 5) | (1u << 2);
    EXPECT_TRUE(Run(step));
    ASSERT_EQ(machine_->wordsWhileSleeping.size(), 1u);
    const uint32_t pumps = (1u << 9) | (1u << 14);
    EXPECT_EQ(machine_->wordsWhileSleeping[0] & 0xFF00u, pumps);
    EXPECT_EQ(board_->DriveWord() & 0xFF00u, 0u);
}

TEST_F(CleanSim, SuckInkSwitchesThePumpsOffOnEveryLinkedBoard)
{
    // "board.txt" counts two boards, three are linked; board 2's pumps were left on by earlier work.
    WriteExeFile("board.txt", "2");
    Start();
    AddBoards(3);
    ASSERT_TRUE(drive_->SetPeripheralDriveValue((1u << 12) | (1u << 9), false, 2));
    // Board 2 has to have its pumps on first, or finding them off at the end would prove nothing.
    ASSERT_TRUE(Eventually([this] { return (otherBoards_[1]->DriveWord() & 0xFF00u) != 0; }));

    CleanStep step;
    step.stepType = kCleanSuckInk;
    step.stepName = GetCleanStepName(kCleanSuckInk);
    step.suctionSeconds = 1.0;
    // Each board takes eight bits of the mask, and pump 0 is bit 12 of that board's drive word.
    step.pumpMask[0] = (1u << 0) | (1u << 8);  // pump 0 of board 0 and of board 1
    EXPECT_TRUE(Run(step));

    ASSERT_EQ(machine_->wordsWhileSleeping.size(), 1u);
    EXPECT_EQ(machine_->wordsWhileSleeping[0] & 0xFF00u, 1u << 12);
    ASSERT_EQ(machine_->otherWordsWhileSleeping.size(), 1u);
    EXPECT_EQ(machine_->otherWordsWhileSleeping[0][0] & 0xFF00u, 1u << 12);
    EXPECT_EQ(board_->DriveWord() & 0xFF00u, 0u);
    // Includes board 2, which the step didn't use and which lies beyond the count in board.txt.
    for (size_t b = 0; b < otherBoards_.size(); ++b)
        EXPECT_EQ(otherBoards_[b]->DriveWord() & 0xFF00u, 0u) << "board " << b + 1;
}

TEST_F(CleanSim, DeviceOutputsStayOnUntilAStepSwitchesThemOff)
{
    Start();
    CleanStep step;
    step.stepType = kCleanDeviceDriver;
    step.stepName = GetCleanStepName(kCleanDeviceDriver);
    // Outputs 8 and 24 are bits 16 and 0 of the drive word.
    step.outputMask = (1u << 8) | (1u << 24);
    EXPECT_TRUE(Run(step));
    EXPECT_EQ(board_->DriveWord() & ((1u << 16) | 1u), (1u << 16) | 1u);
    // The mask is the whole wanted state, not a change to it, so zero switches both outputs off.
    step.outputMask = 0;
    EXPECT_TRUE(Run(step));
    EXPECT_EQ(board_->DriveWord() & ((1u << 16) | 1u), 0u);
}

TEST_F(CleanSim, OriginLockReleaseRunsTheOutputStep)
{
    Start();
    // Lets the motion code run an output step; it must be installed before the move below, which
    // has to release the lock.
    machine_->InstallDeviceDriverStepRunner();
    SetSetting("m_is_use_m_motor", 1);
    SetSetting("X_origin_locking_electromagnet", 1);
    ASSERT_TRUE(motion_->MoveMotor(MotionControl::kMotorX, 1000, 1, 100000));
    EXPECT_TRUE(motion_->IsXOriginLockReleased());
    EXPECT_NE(board_->DriveWord() & (1u << 16), 0u);  // output 8, the lock magnet
}

TEST_F(CleanSim, SleepAndFlashSendNoMotion)
{
    Start();
    EXPECT_TRUE(Run(kCleanSleep));
    CleanStep flash;
    flash.stepType = kCleanFlash;
    flash.stepName = GetCleanStepName(kCleanFlash);
    EXPECT_TRUE(Run(flash));
    EXPECT_EQ(flashes_, 1);
    EXPECT_TRUE(Moves().empty());
}

TEST_F(CleanSim, StepNamedInTheOtherLanguageStops)
{
    Start();
    CleanStep step;
    step.stepType = kCleanM4MoveUp;
    // Start set English, so false picks a name that doesn't match the running language.
    step.stepName = GetCleanStepName(kCleanM4MoveUp, false);
    step.moveDistance = 500;
    EXPECT_FALSE(Run(step));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0],
              "The cleaning step is incorrect. Please power off and restart. Please reconfigure the cleaning step!");
    EXPECT_TRUE(Moves().empty());
    EXPECT_EQ(board_->MotorPosition(MotionControl::kMotorM4), 0.0);
}

}  // namespace
}  // namespace motiontest
