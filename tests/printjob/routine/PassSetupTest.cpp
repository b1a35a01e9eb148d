// Pass, feather and resolution rules of the engine set-up, and the copy cache decision.
#include "printjob/routine/PassSetup.h"

#include <gtest/gtest.h>

#include <optional>

#include "boardlink/records/TaskInfo.h"
#include "common/FileIO.h"
#include "printjob/routine/JobContext.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

// One ordinary job of two heads in one group at 720 x 600, feather type 1 (index 1).
PassInputs Job()
{
    // Accepted as it stands, so a refusal in a case below comes from what that case changes. A Y
    // of 600 corresponds to r = 1, 1200 to 2 and 1800 to 3.
    PassInputs in;
    in.X = 720;
    in.Y = 600;
    in.J = 2;
    in.G = 2;
    in.groupCount = 1;
    in.modelHeads = 2;
    in.xPrintResolution = 720;
    in.xResolution = 720;
    in.prnXDpi = 720;
    in.featherType = 1;
    in.featherTypeIndex = 1;
    in.featherSetting = 60;
    in.yDpiHeader = 600;
    return in;
}

// An empty field is not checked, so a case names just the results it is about. Designated
// initialisers must follow the declaration order, so a new field's place matters to the tables
// below.
struct Expect {
    std::optional<int> r{}, q{}, D{}, featherMode{}, nFlat{}, passCount{};
    std::optional<double> featherPercent{};
    std::optional<std::string> status{};
};

TEST(PassSetup, Rules)
{
    struct Case {
        const char* name;
        std::function<void(PassInputs&, JobContext&)> set;
        Expect expect;
        bool refused = false;
    };
    // The feather cases show an order of precedence: the task's strength first, then a file value
    // that is not negative, then the setting of 60. So a file value of 35 gives 35, -5 gives 60,
    // and a task strength of 20 beats the file's 35.
    const Case cases[] = {
        {"X 720, D 720, Y 1200", [](PassInputs& in, JobContext&) { in.Y = 1200; }, {.r = 2, .q = 1, .D = 720}},
        {"PRN at half the x print resolution",
         [](PassInputs& in, JobContext&) {
             in.xPrintResolution = 1440;
             in.X = in.prnXDpi = 720;
             in.xResolution = 1440;
         },
         // D and q as the rules set them; the check that follows refuses an ordinary job whose x
         // print resolution is above its x dpi.
         {.q = 1, .D = 720},
         true},
        {"featherlevel.txt 35", [](PassInputs& in, JobContext&) { in.featherFile = 35; }, {.featherPercent = 35}},
        {"featherlevel.txt negative", [](PassInputs& in, JobContext&) { in.featherFile = -5; }, {.featherPercent = 60}},
        {"task strength wins",
         [](PassInputs& in, JobContext&) {
             in.featherFile = 35;
             in.taskFeather = 20;
         },
         {.featherPercent = 20}},
        {"strength 150 shows 100",
         [](PassInputs& in, JobContext&) { in.featherFile = 150; },
         {.featherPercent = 150, .status = std::string("     羽化:100%     Pass:1")}},
        {"one head", [](PassInputs& in, JobContext& job) {
             in.J = 1;
             in.G = 1;
             in.modelHeads = 1;
             job.heads.groupSize = 1;
             // Preset to 1 so that the expected 0 proves DecidePasses clears it.
             job.job.nFlat = 1;  // as stacking would set it
         },
         {.featherMode = 0, .nFlat = 0}},
        {"pattern print", [](PassInputs& in, JobContext&) {
             in.pattern = true;
             in.patternXDpi = 720;
             // Set so that the expected 0 percent shows a pattern job ignoring the file's value.
             in.featherFile = 35;
         },
         {.featherMode = 0, .passCount = 1, .featherPercent = 0}},
        {"two passes from the y factors", [](PassInputs&, JobContext& job) {
             // 4 / 2 gives 2 passes. In the next case 4 / 3 is not whole, and the count falls back
             // to 1.
             job.yFactorIn = 2;
             job.yFactorOut = 4;
         },
         {.passCount = 2}},
        {"y factors that do not divide", [](PassInputs&, JobContext& job) {
             job.yFactorIn = 3;
             job.yFactorOut = 4;
         },
         {.passCount = 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PassInputs in = Job();
        TaskInfo task;
        JobContext job;
        // The context holds a plain pointer to the task, so the task has to live as long as the
        // context is used.
        job.task = &task;
        job.heads.groupSize = 2;
        c.set(in, job);
        // Copied after the case's edits, so that the context agrees with the inputs DecidePasses
        // receives.
        job.pattern = in.pattern;
        job.heads.xDpi = unsigned(in.xPrintResolution);
        const PassDecision d = DecidePasses(in, job);
        // Refusal is a pointer, null when the job is accepted. The other results are checked on
        // refused jobs as well.
        EXPECT_EQ(d.refusal != nullptr, c.refused);
        const Expect& e = c.expect;
        if (e.r) {
            EXPECT_EQ(d.r, *e.r);
        }
        if (e.q) {
            EXPECT_EQ(int(d.q), *e.q);
        }
        if (e.D) {
            EXPECT_EQ(int(d.D), *e.D);
        }
        if (e.featherMode) {
            EXPECT_EQ(int(job.engine.featherMode), *e.featherMode);
        }
        if (e.nFlat) {
            EXPECT_EQ(int(job.job.nFlat), *e.nFlat);
        }
        if (e.passCount) {
            EXPECT_EQ(job.engine.passCount, *e.passCount);
        }
        if (e.featherPercent) {
            EXPECT_EQ(job.engine.featherPercent, *e.featherPercent);
        }
        // The text caps the strength at 100%, while featherPercent keeps the 150 it was given.
        if (e.status) {
            EXPECT_EQ(d.statusText, *e.status);
        }
    }
}

// The cases share one message, so logResolution is what sets the last apart from the rest.
TEST(PassSetup, ResolutionRefusals)
{
    struct Case {
        const char* name;
        std::function<void(PassInputs&, JobContext&)> set;
        bool logged;
    };
    const Case cases[] = {
        {"x print resolution above the job's", [](PassInputs& in, JobContext&) { in.xPrintResolution = 1440; }, false},
        {"three heads per group, neither r nor q a multiple of 3",
         [](PassInputs& in, JobContext&) {
             // Y stays at 600, so r is 1 and cannot be a multiple of 3.
             in.G = 3;
             in.J = 3;
         },
         false},
        {"one row per pass stacked over several heads", [](PassInputs& in, JobContext&) { in.stacking = true; }, false},
        {"group size neither divides r nor equals q",
         [](PassInputs& in, JobContext& job) {
             in.Y = 1800;  // r = 3, q = 1
             in.G = 1;
             job.job.nFlat = 1;
             // 2 does not divide r = 3 and is not equal to q = 1, so both ways to fit the group
             // fail.
             job.heads.groupSize = 2;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PassInputs in = Job();
        TaskInfo task;
        JobContext job;
        job.task = &task;
        job.heads.groupSize = 2;
        c.set(in, job);
        job.heads.xDpi = unsigned(in.xPrintResolution);
        const PassDecision d = DecidePasses(in, job);
        // Has to stop the test here, since the next line dereferences the pointer.
        ASSERT_NE(d.refusal, nullptr);
        EXPECT_STREQ(d.refusal->chinese, "分辨率不匹配!");
        EXPECT_EQ(d.logResolution, c.logged);
    }
}

class FeatherLevelFile : public ProgramFolderTest {};

TEST_F(FeatherLevelFile, NumberOrMinusOne)
{
    // Has to come before the loop, while the folder has no feather file yet.
    EXPECT_EQ(ReadFeatherLevel(Exe()), -1.0);
    // A negative number is returned as it is; falling back to the setting is left to DecidePasses.
    // The line end after 12.5 must not spoil the number.
    for (const auto& [text, value] : {std::pair<std::string, double>{"35", 35}, {"-5", -5}, {"12.5\r\n", 12.5}}) {
        ASSERT_TRUE(WriteTextFile(Exe("featherlevel.txt"), text.data(), int32_t(text.size())));
        EXPECT_EQ(ReadFeatherLevel(Exe()), value) << text;
    }
}

// A result of 1 means the copies are not cached. Caching needs more than one copy along, no point
// type, and data within the limit after multiplying by the copies across: 1001 bytes fail by one,
// and 3 * 400 = 1200 fails although 400 alone would fit.
TEST(PassSetup, CopyCache)
{
    struct Case {
        const char* name;
        double copiesX, copiesY;
        uint64_t dataBytes;
        uint32_t pointType;
        bool configUnread;
        int noCopyCache;
    };
    // The cache limit is 1000 bytes.
    const Case cases[] = {
        {"copies along 1.0", 1, 1.0, 10, 0, false, 1},
        {"two copies along, small", 1, 2, 10, 0, false, 0},
        {"two copies along, over the limit", 1, 2, 1001, 0, false, 1},
        // The cache holds assembled lines: three copies across of 400 bytes are 1200.
        {"three copies across over the limit", 3, 2, 400, 0, false, 1},
        {"a point type", 1, 2, 10, 3, false, 1},
        {"configuration unread keeps the earlier value", 3, 2, 400, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskInfo task;
        JobContext job;
        job.task = &task;
        job.printCacheLimit = 1000;
        job.dataBytes = c.dataBytes;
        job.job.copiesX = c.copiesX;
        job.job.copiesY = c.copiesY;
        job.job.pointType = c.pointType;
        // Starts at 0 so the last case can show that an unread configuration leaves it alone: the
        // same 1200 bytes give 1 when the configuration was read.
        job.job.noCopyCache = 0;
        DecideCopyCache(job, c.configUnread);
        EXPECT_EQ(job.job.noCopyCache, c.noCopyCache);
    }
}

}  // namespace
