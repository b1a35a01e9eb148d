// The job's view of "NozzleDis.json": the rows the wizard page saved, per colour, 800 flags a head.
#include <gtest/gtest.h>

#include "settings/NozzleDiscard.h"
#include "settings/NozzleDiscardForJob.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using NozzleDiscardForJob = ProgramFolderTest;

TEST_F(NozzleDiscardForJob, SavedRowsReachTheJobByColourAndHead) {
    {
        // The flags object is gone before the table is built, so the job's rows have to come from
        // the saved file.
        NozzleDiscardFlags flags(2);
        ASSERT_TRUE(flags.Toggle("Y1-1", 1));
        ASSERT_TRUE(flags.Toggle("K2-2", 400));
        ASSERT_TRUE(flags.SaveToJson());
    }
    const auto table = NozzleDiscardTableForJob(2);
    ASSERT_EQ(table.size(), 4u);
    for (const char* colour : {"Y", "M", "C", "K"})
        ASSERT_EQ(table.at(colour).size(), 1600u) << colour;
    EXPECT_EQ(table.at("Y")[0], 1);
    EXPECT_EQ(table.at("Y")[1], 0);
    // Nozzle 400 of K2-2: 800 flags for the first head, 399 * 2 for the nozzles before it and 1
    // for the second row make 1599.
    EXPECT_EQ(table.at("K")[1599], 1);
    int discarded = 0;
    for (const auto& [colour, flags] : table)
        for (int f : flags)
            discarded += f;
    EXPECT_EQ(discarded, 2);
    // Without heads there is no table at all, not even empty colour entries.
    EXPECT_TRUE(NozzleDiscardTableForJob(0).empty());
}

}  // namespace
