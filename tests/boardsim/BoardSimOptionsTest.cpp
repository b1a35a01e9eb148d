// Command line of the boardsim program.
#include "tools/boardsim/BoardSimOptions.h"
#include "tools/boardsim/PrintDataSide.h"

#include <gtest/gtest.h>

namespace {

// Feeds argument lists to ParseBoardSimOptions and checks the options it fills in, or the false
// result and error text for a bad list. One test carries parsed error bits on into a PrintDataSide
// to see that they last. No board is started.
TEST(BoardSimOptions, ParsesBoardAndFaultOptions)
{
    BoardSimOptions o;
    std::string error;
    ASSERT_TRUE(ParseBoardSimOptions({"--adapter", "veth1", "--board-byte", "2", "--status-ms", "20", "--pcap",
                                      "/tmp/x.pcap", "--drop-replies", "3", "--delay-ms", "250", "--never-ack",
                                      "--wrong-start", "128:2", "--stuck", "0x190:0x81:1", "--silent",
                                      "--corrupt", "-1", "--duplicate", "1", "--drop-incoming", "4",
                                      "--protect-waveforms", "--printer-type", "5", "--header-type", "0x1008"},
                                     o, error))
        << error;
    EXPECT_EQ(o.adapter, "veth1");
    EXPECT_EQ(o.config.boardByte, 2);
    // Milliseconds on the command line become seconds in the configuration: 20 gives 0.02, and the
    // delay of 250 gives 0.25.
    EXPECT_DOUBLE_EQ(o.config.statusInterval, 0.02);
    EXPECT_EQ(o.config.pcapPath, "/tmp/x.pcap");
    EXPECT_EQ(o.faults.dropReplies, 3);
    EXPECT_DOUBLE_EQ(o.faults.replyDelaySeconds, 0.25);
    EXPECT_TRUE(o.faults.neverAcknowledge);
    EXPECT_TRUE(o.faults.silent);
    // "128:2" splits into the address offset and the number of reads it applies to.
    EXPECT_EQ(o.faults.wrongStartAddress, 128);
    EXPECT_EQ(o.faults.wrongStartCount, 2);
    ASSERT_EQ(o.faults.stuckBits.size(), 1u);
    // The three parts are address, mask and value; hexadecimal and decimal may be mixed, and 0x190
    // is 400.
    EXPECT_EQ(o.faults.stuckBits[0].address, 0x190u);
    EXPECT_EQ(o.faults.stuckBits[0].mask, 0x81);
    EXPECT_EQ(o.faults.stuckBits[0].value, 1);
    // A leading minus after an option that takes a value is read as a number, not as another
    // option.
    EXPECT_EQ(o.faults.corruptReplies, -1);
    EXPECT_EQ(o.faults.duplicateReplies, 1);
    EXPECT_EQ(o.faults.dropIncoming, 4);
    EXPECT_TRUE(o.config.waveformProtection);
    EXPECT_EQ(o.config.printerTypeAndCount, 5);
    EXPECT_EQ(o.config.headerType, 0x1008);
}

// The error bits a signal raises: each option adds one bit; the board keeps them once raised, on
// top of the error word it already had.
TEST(BoardSimOptions, ErrorMarkOnSignalRaisesItsBitsForGood)
{
    BoardSimOptions o;
    std::string error;
    ASSERT_TRUE(ParseBoardSimOptions({"--adapter", "v", "--error-mark-on-signal", "2", "--error-mark-on-signal", "31"},
                                     o, error)) << error;
    // Repeating the option adds bits instead of replacing the earlier one: 0x00000004 |
    // 0x80000000. The unsigned 1u keeps the shift into bit 31 well defined.
    EXPECT_EQ(o.errorMarkOnSignal, (1u << 2) | (1u << 31));

    PrintDataSide side;
    PrintDataFaults faults;
    faults.errorMarkWord = 1u << 5;
    side.SetFaults(faults);
    side.RaiseErrorMark(o.errorMarkOnSignal);
    // The word set through the faults, bit 5, stays beside the raised bits: 0x80000024.
    EXPECT_EQ(side.ErrorMarkWord(), (1u << 2) | (1u << 5) | (1u << 31));
    // A new announcement must not clear the raised bits.
    side.Announce(1, 10);
    EXPECT_EQ(side.ErrorMarkWord(), (1u << 2) | (1u << 5) | (1u << 31));
}

TEST(BoardSimOptions, RejectsBadInput)
{
    // The rows cover a missing adapter, a missing value, numbers out of range, text where a number
    // belongs, too few parts and an unknown option. Bit numbers end at 31, so 32 and -1 both fail.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--board-byte", "2"},
        {"--adapter"},
        {"--adapter", "v", "--board-byte", "300"},
        {"--adapter", "v", "--status-ms", "x"},
        {"--adapter", "v", "--stuck", "1:2"},
        {"--adapter", "v", "--stuck", "70000:1:1"},
        {"--adapter", "v", "--wrong-start", "a"},
        {"--adapter", "v", "--frobnicate"},
        {"--adapter", "v", "--error-mark-on-signal", "32"},
        {"--adapter", "v", "--error-mark-on-signal", "-1"},
    };
    for (const auto& args : bad) {
        // Fresh for each row, so an error text left by an earlier row cannot satisfy the check.
        BoardSimOptions o;
        std::string error;
        // The empty row needs the guard, because back() on an empty vector is undefined.
        EXPECT_FALSE(ParseBoardSimOptions(args, o, error)) << (args.empty() ? "" : args.back());
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
