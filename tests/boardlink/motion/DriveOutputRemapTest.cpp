// Renumbering of the pump outputs of a drive value per head-group count.
#include <gtest/gtest.h>

#include <initializer_list>

#include "boardlink/motion/DriveOutputRemap.h"

namespace {

// Checks how the 32 numbered pump outputs map to bits of a 64-bit drive value, and how a group
// count folds them onto fewer outputs. Expected values are built from output numbers by this
// helper, which relies on DriveOutputBit, so the bit numbering is pinned by a test of its own.
// Numbers passed here must be 1 to 32, because others have bit -1 and cannot be shifted.
uint64_t Outputs(std::initializer_list<int> outputs)
{
    uint64_t v = 0;
    for (int o : outputs) v |= uint64_t(1) << DriveOutputBit(o);
    return v;
}

TEST(DriveOutputRemap, OutputBitsFollowTheFixedNumbering)
{
    // Mostly the two ends of each run of four outputs are tested, such as 1 to 4 on bits 12 to 15.
    // Numbers just outside the range, 0 and 33, give -1.
    const struct {
        int output;
        int bit;
    } cases[] = {{1, 12}, {4, 15}, {5, 8}, {8, 11}, {9, 22}, {10, 23}, {11, 24}, {12, 25}, {13, 18},
                 {16, 21}, {17, 0}, {20, 3}, {21, 28}, {24, 31}, {25, 36}, {28, 39}, {29, 32}, {32, 35},
                 {0, -1}, {33, -1}};
    for (const auto& c : cases) EXPECT_EQ(DriveOutputBit(c.output), c.bit) << "output " << c.output;
}

struct RemapCase {
    const char* name;
    int groups;
    uint64_t in;
    uint64_t out;
};

TEST(DriveOutputRemap, OutputsJoinPerGroupCount)
{
    // Bits 4, 16, 27 and 45 belong to no output and must come through a remap unchanged.
    const uint64_t outside = (uint64_t(1) << 4) | (uint64_t(1) << 16) | (uint64_t(1) << 27) | (uint64_t(1) << 45);
    // With two groups, each eight outputs fold onto four: 13 is the fifth of the second eight and
    // lands on 5.
    const RemapCase cases[] = {
        {"two groups: 1 and 5 become 1", 2, Outputs({1, 5}), Outputs({1})},
        {"two groups: 13 becomes 5", 2, Outputs({13}), Outputs({5})},
        {"two groups: 32 becomes 16", 2, Outputs({32}), Outputs({16})},
        {"two groups: 21 becomes 9", 2, Outputs({21}), Outputs({9})},
        {"three groups: 7 becomes 1", 3, Outputs({7}), Outputs({1})},
        {"three groups: 19 and 13 become 7", 3, Outputs({13, 19}), Outputs({7})},
        {"three groups: 27 becomes 14", 3, Outputs({27}), Outputs({14})},
        {"three groups: 31 has no target", 3, Outputs({31}), 0},
        {"bits outside the numbering stay", 2, Outputs({6}) | outside, Outputs({2}) | outside},
        {"nothing set stays", 2, outside, outside},
        // No table for the count: the value is left as it is instead of switching every pump off.
        {"one group", 1, Outputs({1, 13}) | outside, Outputs({1, 13}) | outside},
        {"four groups", 4, Outputs({2, 30}), Outputs({2, 30})},
    };
    for (const RemapCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RemapDriveOutputs(c.in, c.groups), c.out);
        uint8_t bytes[8];
        // The byte form works in place on the value stored low byte first, and must agree with the
        // integer form.
        for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(c.in >> (8 * i));
        RemapDriveOutputs(bytes, c.groups);
        uint64_t back = 0;
        for (int i = 7; i >= 0; --i) back = (back << 8) | bytes[i];
        EXPECT_EQ(back, c.out);
    }
}

TEST(DriveOutputRemap, GroupTables)
{
    // One map is reused for the three builds, so entries left from an earlier count would show up
    // in the sizes.
    std::map<int, int> table;
    BuildDriveOutputGroups(2, table);
    EXPECT_EQ(table.size(), 32u);
    EXPECT_EQ(table.at(29), 13);
    BuildDriveOutputGroups(3, table);
    EXPECT_EQ(table.size(), 30u);
    EXPECT_EQ(table.count(31), 0u);
    EXPECT_EQ(table.at(30), 13);
    // The end of the three-group table is not in ascending order: 30 goes to 13, but 29 goes to
    // 15.
    EXPECT_EQ(table.at(29), 15);
    BuildDriveOutputGroups(5, table);
    EXPECT_TRUE(table.empty());
}

}  // namespace
