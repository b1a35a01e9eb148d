// Head-group overlap, grille spacing and ink sequence getters.
#include "tests/boardlink/support/StoreTestSupport.h"

using namespace storetest;

namespace {

using S = CParamStore;
using HeadGroups = StoreTest;

using Files = std::map<std::string, std::string>;
// Four heads at two per group make two groups, so the lowest overlap index that counts is 1.
const Files kTwoGroups = {{"printerdef.txt", "A_B_4H_2G"}};
const Files k8C1GThreeGroups = {{"printerdef.txt", "A_B_6H_2G8C1G"}};
const Files k8C4GEightHeads = {{"printerdef.txt", "A_B_8H_4G8C4G"}};
void Groups(S& s) { s.UpdateHeadGroups(); }
// Calibration printing turns the corrections off: the cases that use this expect the stored 7 or
// 40 where a normal print gets an adjusted value.
void GroupsInCalibration(S& s)
{
    s.UpdateHeadGroups();
    s.SetCalibrationPrint(true);
}

TEST_F(HeadGroups, Table)
{
    // On the plain type a 7 comes back as it is and 1601 gives 0. On the 8C1G type the 7 becomes
    // 6, except in calibration.
    auto overlap3 = Num([](S& s) { return s.GetGroupOverlap(3); });
    // The setting is in tenths, so 25 reads as 2.5; a negative setting reads as 0.
    auto left2 = Num([](S& s) { return s.GetOverlapLeft(2); });
    // Builds a reader for one overlap index. The index is captured by value because the reader is
    // run after this lambda has returned.
    auto t = [](int s) { return Num([s](S& st) { return st.GetOverlapT(s); }); };
    // With the same 40 in four entries, a difference in the results can come only from the index.
    // On the 8C4G type indexes 3 and 4 lose the overlap_offset of 3 and give 37, while 2 and 5
    // keep 40.
    const Settings all40 = {{"overlap_offset", 3}, {"m_overlapt2", 40}, {"m_overlapt3", 40}, {"m_overlapt4", 40},
                            {"m_overlapt5", 40}};
    // Out-of-range offsets give 0 and are not cut to the limit: 10.5 and 11 become 0, while -10 is
    // kept. In the 8C1G case for index 3, entries 0 and 3 both count: 5 and 7 give 8, not their
    // sum of 12, and calibration returns the 7 alone.
    std::vector<Case> cases = {
        {"spacing offset 10.5", {{"group_spacing_offset", 10.5}}, Num([](S& s) { return s.GetGroupSpacingOffset(); }),
         0},
        {"spacing offset -10", {{"group_spacing_offset", -10}}, Num([](S& s) { return s.GetGroupSpacingOffset(); }),
         -10},
        {"overlap offset 3.7", {{"overlap_offset", 3.7}}, Num([](S& s) { return s.GetOverlapOffset(); }), 3},
        {"overlap offset 11", {{"overlap_offset", 11}}, Num([](S& s) { return s.GetOverlapOffset(); }), 0},
        {"overlap type 1", {{"m_overlap_type", 1}}, Num([](S& s) { return s.GetOverlapType(); }), 0},
        {"overlap type 200", {{"m_overlap_type", 200}}, Num([](S& s) { return s.GetOverlapType(); }), 200},
        {"overlap type 201", {{"m_overlap_type", 201}}, Num([](S& s) { return s.GetOverlapType(); }), 0},
        {"overlap type -1", {{"m_overlap_type", -1}}, Num([](S& s) { return s.GetOverlapType(); }), 0},
        {"group overlap 1601", {{"m_group_overlap3", 1601}}, overlap3, 0},
        {"group overlap 7", {{"m_group_overlap3", 7}}, overlap3, 7},
        {"group overlap 7 on 8C1G", {{"m_group_overlap3", 7}}, overlap3, 6, k8C1GThreeGroups},
        {"group overlap 7 on 8C1G calibration", {{"m_group_overlap3", 7}}, overlap3, 7, k8C1GThreeGroups,
         GroupsInCalibration},
        {"group overlap -1 index", {{"m_group_overlap0", 7}}, Num([](S& s) { return s.GetGroupOverlap(-1); }), 0},
        {"overlap left 25", {{"m_overlapl2", 25}}, left2, 2.5},
        {"overlap left -5", {{"m_overlapl2", -5}}, left2, 0},
        {"overlap right 25", {{"m_overlapr2", 25}}, Num([](S& s) { return s.GetOverlapRight(2); }), 2.5},
        {"overlap right -5", {{"m_overlapr2", -5}}, Num([](S& s) { return s.GetOverlapRight(2); }), 0},
        {"overlap t below g-1", {{"m_overlapt0", 40}}, t(0), 0, kTwoGroups, Groups},
        {"overlap t 900", {{"m_overlapt1", 900}}, t(1), 0, kTwoGroups, Groups},
        {"overlap t 40", {{"m_overlapt1", 40}}, t(1), 40, kTwoGroups, Groups},
        {"overlap t -1", {{"m_overlapt1", 40}}, t(-1), 0},
        {"overlap t 8C1G sums", {{"m_overlapt0", 5}, {"m_overlapt3", 7}}, t(3), 8, k8C1GThreeGroups, Groups},
        {"overlap t 8C1G calibration", {{"m_overlapt0", 5}, {"m_overlapt3", 7}}, t(3), 7, k8C1GThreeGroups,
         GroupsInCalibration},
        {"overlap t 8C1G one group s 0", {{"m_overlapt0", 5}}, t(0), 4, {{"printerdef.txt", "A_B_2H_2G8C1G"}}, Groups},
        {"8C4G s 2", all40, t(2), 40, k8C4GEightHeads, Groups},
        {"8C4G s 3", all40, t(3), 37, k8C4GEightHeads, Groups},
        {"8C4G s 4", all40, t(4), 37, k8C4GEightHeads, Groups},
        {"8C4G s 5", all40, t(5), 40, k8C4GEightHeads, Groups},
        {"8C4G s 3 calibration", all40, t(3), 40, k8C4GEightHeads, GroupsInCalibration},
        {"map 500", {}, Num([](S& s) { return s.MapNozzleAcrossGroups(500); }), 500},
    };
    RunCases(cases);
}

TEST_F(HeadGroups, MapNozzleAcrossGroups)
{
    WriteExeFile("printerdef.txt", "A_B_2H_2G");
    CParamStore& s = Make();
    s.UpdateHeadGroups();
    s.ApplyWorkPrinter();  // two working heads from head 0, one group
    ASSERT_EQ(s.GetGroupCount(), 1);
    // With one group there is no seam to cross, so the number comes back unchanged, even at 800,
    // where a second head would begin.
    EXPECT_EQ(s.MapNozzleAcrossGroups(1000), 1000);
    EXPECT_EQ(s.MapNozzleAcrossGroups(800), 800);

    WriteExeFile("printerdef.txt", "A_B_4H_2G");
    CParamStore& two = Make();
    two.UpdateHeadGroups();
    two.ApplyWorkPrinter();
    ASSERT_EQ(two.GetGroupCount(), 2);
    // The overlap is set after the groups are worked out, and the mapping must still pick it up.
    Set("m_overlapt1", 40);
    // An overlap of 40 ends the first group at 800 - 40 = 760. Nozzle 1000 is therefore number 240
    // of the second group, which starts after two heads of 800, giving 1840.
    EXPECT_EQ(two.MapNozzleAcrossGroups(1000), 1000 - 760 + 2 * 800);
}

TEST_F(HeadGroups, GrilleSpacingOf8C4GSecondHalf)
{
    WriteExeFile("printerdef.txt", "A_B_8H_4G8C4G");
    CParamStore& s = Make();
    s.UpdateHeadGroups();
    SetAll({{"group_spacing_offset", 3.6}, {"m_x_print_Resolution", 1}});
    for (int head = 0; head < 8; ++head) {
        // The first digit of the key is the second argument of the getter, here 2, and the digit
        // after it is the head.
        Set("m_grille_spacel2" + std::to_string(head), 10);
        Set("m_grille_spacer2" + std::to_string(head), 20);
        // Heads 4 to 7 are moved by the group spacing offset, converted from dots to mm: 3.6 / 720
        // * 25.4 = 0.127, so the left spacing drops from 10 to 9.873. The fraction of the offset
        // counts here.
        const double reduce = head >= 4 ? 3.6 / 720 * 25.4 : 0.0;
        EXPECT_DOUBLE_EQ(s.GetGrilleSpaceLeft(head, 2), 10 - reduce) << head;
        EXPECT_DOUBLE_EQ(s.GetGrilleSpaceRight(head, 2), 20 - reduce) << head;
    }
    s.SetCalibrationPrint(true);
    // Head 7 was reduced above; in calibration it gives the stored 10.
    EXPECT_DOUBLE_EQ(s.GetGrilleSpaceLeft(7, 2), 10);
}

TEST_F(HeadGroups, GrilleSpacingFillers)
{
    WriteExeFile("printerdef.txt", "A_B_4H_4G");
    CParamStore& s = Make();
    s.StoreVsdEntries({{"a", {}}, {"b", {}}});
    SetAll({{"m_print_vsd", 1}, {"m_grille_spacel10", 25.4}, {"m_grille_spacer10", 50.8},
            {"m_grille_spacel11", 76.2}, {"m_grille_spacer11", 101.6}, {"m_grille_spacel12", 127}});
    // Entry b has index 1, which matches m_print_vsd and the first digit of the spacing keys set
    // above.
    s.LoadCurrentPrintSettings("b");
    // The 9s mark elements the filler has not touched.
    double right[4] = {9, 9, 9, 9}, left[4] = {9, 9, 9, 9};
    s.GetGrilleSpacing(right, left, 0);
    // A count of 0 still writes 0 into the first element of both arrays, so the buffers need room
    // for one value even then; the second element keeps its 9.
    EXPECT_EQ(right[0], 0.0);
    EXPECT_EQ(left[0], 0.0);
    EXPECT_EQ(right[1], 9.0);
    s.GetGrilleSpacing(right, left, 2);
    // The results are in inches: 25.4 mm becomes 1 and 50.8 mm becomes 2.
    EXPECT_DOUBLE_EQ(left[0], 1);
    EXPECT_DOUBLE_EQ(right[0], 2);
    EXPECT_DOUBLE_EQ(left[1], 3);
    EXPECT_DOUBLE_EQ(right[1], 4);
    // Head order with four working heads, interleave 2: 0, 2, 1, 3.
    s.UpdateHeadGroups();
    s.ApplyWorkPrinter();
    s.GetGrilleSpacingInHeadOrder(right, left, 2);
    EXPECT_DOUBLE_EQ(left[0], 1);
    // The second place in the order is head 2, whose 127 mm is 5 inches; plain order would give
    // the 3 of head 1.
    EXPECT_DOUBLE_EQ(left[1], 5);
    s.GetGrilleSpacing(nullptr, left, 2);  // nothing to fill
}

// Widens the bytes to int so that a result can be compared with a plain list of numbers, with 255
// showing as -1.
std::vector<int> Ints(const std::vector<int8_t>& bytes) { return std::vector<int>(bytes.begin(), bytes.end()); }

TEST_F(HeadGroups, InkSequences)
{
    CParamStore& s = Make();
    for (int i = 0; i < 24; ++i)
        Set("m_ink_sequence" + std::to_string(i), i);
    // Overrides the first four rows; 255 is the blank entry, and the rows after them keep their
    // own index as value, which shows where a result was read from.
    SetAll({{"m_ink_sequence0", 2}, {"m_ink_sequence1", 255}, {"m_ink_sequence2", 0}, {"m_ink_sequence3", 1}});

    std::vector<int8_t> b(4);
    s.GetInkSequence(b.data(), 1);
    // The blank second row is replaced by its own channel number, 1.
    EXPECT_EQ(Ints(b), (std::vector<int>{2, 1, 0, 1}));

    b.assign(8, 0);
    s.GetInkSequenceTwice(b.data(), 1);
    // This reader passes the blank on, so 255 arrives as -1 in a signed byte, and the four rows
    // are then repeated.
    EXPECT_EQ(Ints(b), (std::vector<int>{2, -1, 0, 1, 2, -1, 0, 1}));

    b.assign(16, 0);
    s.GetInkSequenceForGroup(b.data(), 2, 1);
    // A head takes eight rows and group 1 starts one step in, so the two heads read from rows 8
    // and 16. The second half of the buffer repeats the first.
    EXPECT_EQ(Ints(b), (std::vector<int>{8, 9, 10, 11, 16, 17, 18, 19, 8, 9, 10, 11, 16, 17, 18, 19}));

    s.GetGroupInkSequenceHalves(b.data(), 2, 1);
    // Here the second half takes the other four rows of each head, from 12 and 20.
    EXPECT_EQ(Ints(b), (std::vector<int>{8, 9, 10, 11, 16, 17, 18, 19, 12, 13, 14, 15, 20, 21, 22, 23}));

    s.GetInkSequenceByGroup(b.data(), 2, 1);
    // With the same arguments this reader gives the channel numbers 0 to 3, not the stored 8 and
    // up.
    EXPECT_EQ(Ints(b), (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}));

    s.GetInkSequence(nullptr, 4);  // a null buffer is left alone
    s.GetInkSequenceForGroup(nullptr, 4, 0);
}

TEST_F(HeadGroups, InkSequenceInHeadOrder)
{
    WriteExeFile("printerdef.txt", "A_B_4H_4G");
    CParamStore& s = Make();
    s.UpdateHeadGroups();
    s.ApplyWorkPrinter();
    for (int i = 0; i < 16; ++i)
        Set("m_ink_sequence" + std::to_string(i), i);
    Set("m_ink_sequence9", -1);
    std::vector<int8_t> b(8);
    s.GetInkSequenceInHeadOrder(b.data(), 2);
    // The order is 0, 2, 1, 3, so the second head is head 2 with rows 8 to 11; its blank row 9
    // becomes channel 1.
    EXPECT_EQ(Ints(b), (std::vector<int>{0, 1, 2, 3, 8, 1, 10, 11}));
}

// Nine boards of eight heads: the board memory holds the rows of 32 heads, so every row past them
// is read as a blank entry and prints its own channel, by every filler (a row read as 0 would
// print Y on heads 33 to 72).
TEST_F(HeadGroups, InkSequencesPastTheStoredHeadsPrintTheirOwnChannel)
{
    // The 128 stored rows are 32 heads of four rows.
    constexpr int kHeads = 72, kStored = 128;
    WriteExeFile("printerdef.txt", "A_B_72H_1G");
    CParamStore& s = Make();
    s.UpdateHeadGroups();
    s.ApplyWorkPrinter();
    // Stored rows in reverse order (K, C, M, Y), so a stored row and a row without an entry differ.
    for (int i = 0; i < kStored; ++i)
        Set("m_ink_sequence" + std::to_string(i), 3 - i % 4);
    // Row 5 is stored and gives 3 - 1 = 2, while row 129 is past the table and gives its own
    // channel, 1.
    auto expected = [&](int index) { return index < kStored ? 3 - index % 4 : index % 4; };

    // Eight bytes a head is what the readers with two halves fill; GetInkSequence uses the first
    // half alone.
    std::vector<int8_t> b(size_t(8 * kHeads));
    s.GetInkSequence(b.data(), kHeads);
    for (int i = 0; i < 4 * kHeads; ++i)
        ASSERT_EQ(b[size_t(i)], expected(i)) << "row " << i;

    s.GetInkSequenceTwice(b.data(), kHeads);
    for (int i = 0; i < 8 * kHeads; ++i)
        ASSERT_EQ(b[size_t(i)], expected(i % (4 * kHeads))) << "row " << i;

    // Head order 0, 36, 1, 37, ...: the second head of the order is head 36, past the table.
    s.SetInterleaveMode(2);
    s.GetInkSequenceInHeadOrder(b.data(), kHeads);
    for (int i = 0; i < 4 * kHeads; ++i) {
        // Even places count up from head 0 and odd places from head 36. Row 5 is in place 1, so it
        // belongs to head 36 and table row 145, past the stored 128.
        const int head = i / 4 / 2 + (i / 4 % 2) * (kHeads / 2);
        ASSERT_EQ(b[size_t(i)], expected(4 * head + i % 4)) << "row " << i;
    }

    // The by-group readers step eight rows a head: from head 16 on they are past the table.
    s.GetInkSequenceByGroup(b.data(), kHeads, 0);
    for (int i = 0; i < 4 * kHeads; ++i) {
        ASSERT_EQ(b[size_t(i)], expected(8 * (i / 4) + i % 4)) << "row " << i;
        // The second half reads rows 4 to 7 of each head's eight, and it runs past the table at
        // the same head as the first half.
        ASSERT_EQ(b[size_t(4 * kHeads + i)], expected(8 * (i / 4) + 4 + i % 4)) << "row " << i;
    }
    s.GetInkSequenceForGroup(b.data(), kHeads, 0);
    for (int i = 0; i < 4 * kHeads; ++i) {
        ASSERT_EQ(b[size_t(i)], expected(8 * (i / 4) + i % 4)) << "row " << i;
        // This reader copies its first half, where the by-group reader above moves on to the next
        // four rows.
        ASSERT_EQ(b[size_t(4 * kHeads + i)], b[size_t(i)]) << "row " << i;
    }
}

TEST_F(HeadGroups, InkSequenceOfEightSpChannels)
{
    WriteExeFile("printerdef.txt", "A_B_4H_1G_SP11_SP12_SP21_SP22_SP31_SP32_SP41_SP42");
    CParamStore& s = Make();
    // Row 8 is where group 1 starts on other types, so a 3 there would come first in the result if
    // the table were used.
    Set("m_ink_sequence8", 3);
    std::vector<int8_t> b(16);
    s.GetInkSequenceForGroup(b.data(), 2, 1);
    // The stored 3 has no effect: with these eight channels the first half is a fixed 0 to 3 for
    // each head and the second half runs backwards.
    EXPECT_EQ(Ints(b), (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 3, 2, 1, 0, 3, 2, 1, 0}));
}

TEST_F(HeadGroups, HeadInterleaveTable)
{
    WriteExeFile("printerdef.txt", "A_B_8H_8G");
    CParamStore& s = Make();
    s.UpdateHeadGroups();
    s.ApplyWorkPrinter();
    s.SetInterleaveMode(4);
    const uint8_t* t = s.GetHeadInterleaveTable();
    // Mode 4 puts heads 4 and 5 between the pairs 0, 1 and 2, 3. The ninth element lies past the
    // eight heads and reads 0.
    EXPECT_EQ(std::vector<int>(t, t + 9), (std::vector<int>{0, 1, 4, 5, 2, 3, 6, 7, 0}));
    s.SetInterleaveMode(2);
    // The table is fetched again after each mode change, since its content depends on the mode in
    // force at the call.
    t = s.GetHeadInterleaveTable();
    EXPECT_EQ(std::vector<int>(t, t + 8), (std::vector<int>{0, 4, 1, 5, 2, 6, 3, 7}));
    s.SetInterleaveMode(0);  // no interleave rather than a division by zero
    t = s.GetHeadInterleaveTable();
    EXPECT_EQ(std::vector<int>(t, t + 8), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
