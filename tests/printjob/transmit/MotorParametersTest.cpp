// Motor profiles sent to a simulated board, and the wait-step and end-position settings.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "codec/Decode.h"
#include "printjob/transmit/MotorParameters.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "tools/boardsim/BoardDefinitions.h"

namespace {

// Answers the motor parameter code from plain fields and records what it writes. The fixed speeds
// 4321, 900 and 30000 all differ, so a sent profile shows which source it was taken from.
class Window : public MotorParameterServices {
public:
    Decode* codec = nullptr;
    std::vector<Cwinpcap*> boards;
    std::map<std::string, _Message*> messages;
    bool pattern = false, stepPattern = false, waitStepTemp = true;
    double ySpeed = 0;
    int failures = 0;
    std::vector<std::pair<std::string, double>> writes;  // parameter and its value when written
    std::vector<int> boardWrites;

    ~Window() override {
        // The messages belong to the codec that made them, so the codec must outlive this window.
        for (auto& [name, msg] : messages) codec->ReleaseMessage(msg);
    }
    void WriteLog(int, const std::string&) override {}
    Decode* Codec() override { return codec; }
    _Message* MainMessage(const std::string& name) override {
        // The reference matters: a first request inserts a null entry, and the new message is
        // stored through it. Later requests for the same name get the same message, with the
        // values set so far.
        _Message*& msg = messages[name];
        if (msg == nullptr) msg = codec->create_msg_by_Name(name);
        return msg;
    }
    std::vector<Cwinpcap*> Boards() override { return boards; }
    int GetCurrentStepNozzles() override { return 64; }
    void SetCurrentYSpeed(double speed) override { ySpeed = speed; }
    double GetCurrentYSpeed() override { return ySpeed; }
    bool IsPatternPrint() override { return pattern; }
    bool IsStepPatternActive() override { return stepPattern; }
    double GetAdjustedYSpeed() override { return 4321; }
    double GetManualStepSpeed() override { return 900; }
    double GetXPrintSpeedHz() override { return 30000; }
    bool IsWaitStepTemp() override { return waitStepTemp; }
    int32_t WriteParameter(_Message* msg, const std::string& name) override {
        // The value is read at once because the message is shared and a later call may change it.
        writes.emplace_back(name, codec->getParmentValue(msg, name));
        return 0;
    }
    int32_t WriteParameterToBoard(_Message* msg, const std::string& name, int32_t board) override {
        boardWrites.push_back(board);
        // A write to one board therefore shows up in `writes` as well as in `boardWrites`.
        return WriteParameter(msg, name);
    }
    void ShowSendFailure() override { ++failures; }
};

class MotorParametersSim : public simlink::BoardSimLinkTest {
protected:
    void SetUp() override {
        BoardSimLinkTest::SetUp();
        StartBoard();
        window_.codec = hostCodec_.get();
        window_.boards = {&link_};
    }
    // "参数设置" frames the PC sent, decoded.
    std::vector<std::map<std::string, double>> SentProfiles() {
        std::vector<std::map<std::string, double>> out;
        _Message* msg = hostCodec_->create_msg_by_Name("参数设置");
        for (const auto& f : TakeSent().frames) {
            // Keeps frames whose bytes 20 to 23 hold 1 and bytes 26 and 27 hold 0 and 6. The
            // length test keeps the read of byte 27 inside the frame.
            if (f.size() < 28 || f[20] != 0 || f[21] != 0 || f[22] != 0 || f[23] != 1 || f[27] != 6 || f[26] != 0)
                continue;
            // One message serves for every frame, so its values are copied into a map before the
            // next decode overwrites them.
            hostCodec_->decode_msg(msg, f.data(), int(f.size()));
            out.push_back({{"maxspeed", hostCodec_->getParmentValue(msg, "maxspeed")},
                           {"minspeed", hostCodec_->getParmentValue(msg, "minspeed")},
                           {"acctime", hostCodec_->getParmentValue(msg, "acctime")},
                           {"motorid", hostCodec_->getParmentValue(msg, "motorid")}});
        }
        hostCodec_->ReleaseMessage(msg);
        return out;
    }
    Window window_;
};

TEST_F(MotorParametersSim, ProfilesCarryTheirSpeedsAndFixedValues) {
    // Discards what was sent while the board started, so that the count of four below covers only
    // this test's calls.
    TakeSent();
    SendYMotorParameters(window_, 0);          // ordinary job: the adjusted speed
    window_.pattern = true;
    SendYMotorParameters(window_, 0);          // pattern print: the manual step speed
    // `pattern` is still set here, so without the given speed this profile would carry 900 again.
    SendYMotorParameters(window_, 2500);       // a speed given wins over the job state
    SendXMotorParameters(window_);
    const auto sent = SentProfiles();
    ASSERT_EQ(sent.size(), 4u);
    const double speeds[] = {4321, 900, 2500, 30000};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i].at("maxspeed"), speeds[i]) << i;
        EXPECT_EQ(sent[i].at("minspeed"), 500) << i;
        EXPECT_NEAR(sent[i].at("acctime"), 0.4, 1e-9) << i;
        // The first three profiles are for Y and carry motor id 2; the last one is for X and
        // carries 1.
        EXPECT_EQ(sent[i].at("motorid"), i < 3 ? 2 : 1) << i;
    }
    // The last Y speed stays current: the X profile, sent afterwards with 30000, must not replace
    // it.
    EXPECT_EQ(window_.ySpeed, 2500);
    EXPECT_EQ(window_.failures, 0);
}

TEST(MotorParameters, WaitStepNeedsAnOrdinaryJobEightHundredMillimetresWide) {
    struct Row {
        int width;
        bool pattern, temp;
        double value;
    };
    // The second row is the one that gives 1. Each of the others changes a single condition of it:
    // one millimetre less width, a pattern print, or the wait-step setting off.
    const Row rows[] = {{799, false, true, 0}, {800, false, true, 1}, {800, true, true, 0}, {800, false, false, 0}};
    for (const Row& row : rows) {
        auto codec = LoadBoardDefinitions();
        ASSERT_TRUE(codec);
        Window window;
        window.codec = codec.get();
        window.pattern = row.pattern;
        window.waitStepTemp = row.temp;
        SetWaitStep(window, row.width);
        ASSERT_EQ(window.writes.size(), 1u);
        // Exactly one write is expected in the rows that give 0 too: the parameter is sent as 0,
        // not left out.
        EXPECT_EQ(window.writes[0], (std::pair<std::string, double>{"m_wait_step", row.value})) << row.width;
        SetEndPose(window, 0xFFFF);
        EXPECT_EQ(window.writes.back(), (std::pair<std::string, double>{"m_end_pose", 0xFFFF}));
        // Only the end position goes through the single-board call, and it goes to board 0. The
        // wait step adds nothing to this list.
        EXPECT_EQ(window.boardWrites, std::vector<int>{0});
    }
}

}  // namespace
