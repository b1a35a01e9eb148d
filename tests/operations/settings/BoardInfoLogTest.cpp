// The board information table of the day log for one and two boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/MessageSet.h"
#include "codec/Decode.h"
#include "operations/settings/BoardInfoLog.h"
#include "platform/os/TextCodec.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

// Builds the board information table for one or two boards and checks its text and column
// alignment. AddBoard gives a new link the shared codec, fills in the two ids and records the link
// with its message as a source; the table is then built from the sources collected so far. Boards
// are therefore added before the rows are built, and the order of adding them is the order of the
// columns.
class BoardInfoLog : public ProgramFolderTest {
protected:
    Cwinpcap& AddBoard(double boardId, double userId)
    {
        links_.push_back(std::make_unique<Cwinpcap>());
        // The reference and the pointer kept in sources_ stay valid when links_ grows, because the
        // vector moves the owning pointers and not the links themselves.
        Cwinpcap& link = *links_.back();
        link.SetCodec(set_.GetCodec());
        set_.GetCodec()->setValue(link.GetMessage("板卡信息"), "m_board_id", boardId);
        set_.GetCodec()->setValue(link.GetMessage("板卡信息"), "m_user_id", userId);
        sources_.push_back({&link, link.GetMessage("板卡信息")});
        return link;
    }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> out;
        for (const CString& row : BuildBoardInformationRows(*set_.GetCodec(), sources_)) out.push_back(platform::Utf16ToUtf8(row));
        return out;
    }

    // Declared before the links so that the codec they point to outlives them.
    MessageSet set_;
    std::vector<std::unique_ptr<Cwinpcap>> links_;
    std::vector<BoardInfoSource> sources_;
};

TEST_F(BoardInfoLog, OneBoardPadsEveryRowToTheLongestLabelPlusFour)
{
    Cwinpcap& link = AddBoard(123, 77);
    // Versions are printed as four hexadecimal digits, so 0x203 appears as 0203.
    set_.GetCodec()->setValue(link.GetMessage("打印返回"), "motherboardVer", 0x203);
    // Bytes 6 and 7 of the wave image form the wave id with the higher byte first: 0x12 and 0xAB
    // print as 12AB.
    link.WaveImage()[6] = 0x12;
    link.WaveImage()[7] = 0xAB;
    // The head board number is stored with its lowest byte first, so these bytes mean 0x12345678,
    // printed in decimal as 305419896.
    const uint8_t number[4] = {0x78, 0x56, 0x34, 0x12};
    std::copy(number, number + 4, link.WaveImage() + Cwinpcap::kHeadBoardNumberAt);
    std::vector<std::string> logged;
    LogBoardInformation(*set_.GetCodec(), sources_, [&](int code, const std::string& text) {
        EXPECT_EQ(code, 0);
        logged.push_back(text);
    });
    ASSERT_EQ(logged.size(), 11u);
    // Labels are five characters; a Chinese character counts twice in the display width of 9.
    EXPECT_EQ(logged[0], "主板ID:$$77");
    EXPECT_EQ(logged[1], "波形ID:$$12AB");
    EXPECT_EQ(logged[2], "软件ID:$$10010");
    // Only the label at the start is compared; the version after it is left open.
    EXPECT_EQ(logged[3].rfind("软件版本:", 0), 0u);
    EXPECT_EQ(logged[4], "主板版本:0203");
    EXPECT_EQ(logged[5], "运动版本:0000");  // not answered: the codec's default
    EXPECT_EQ(logged[6], "头板版本:0000");
    EXPECT_EQ(logged[8], "主板编号:123");
    EXPECT_EQ(logged[9], "头板编号:305419896");
    EXPECT_EQ(logged[10], "头板类型:0000");
}

TEST_F(BoardInfoLog, TheSecondColumnStartsAtTheLongestFirstPassRowPlusFive)
{
    AddBoard(123, 1);
    size_t longest = 0;
    // Measured while there is still one board, because the second column is placed by the rows of
    // the first pass. The size counts UTF-16 units, not display width.
    for (const CString& row : BuildBoardInformationRows(*set_.GetCodec(), sources_)) longest = std::max(longest, row.size());
    AddBoard(456, 2);
    const std::vector<std::string> rows = Rows();
    // "主板编号:123": 8 characters, display width 12.
    EXPECT_EQ(rows[8], "主板编号:123" + std::string(longest + 5 - 12, '$') + "456");
    // Four Chinese characters count 8, the colon 1 and the digits 4, which makes 13. If the
    // longest row had 14 units, this row would get 6 fill characters and the one above 7, so both
    // second values start at the same display column.
    EXPECT_EQ(rows[5], "运动版本:0000" + std::string(longest + 5 - 13, '$') + "0000");
}

}  // namespace
