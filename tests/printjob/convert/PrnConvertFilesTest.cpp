// The file converters on small generated jobs, checked byte for byte against the rows they must
// write, and their failures.
#include "PrnConvertTestSupport.h"

#include "printjob/convert/PrnConvertIo.h"
#include "printjob/convert/PrnConvertSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using namespace convtest;
using synthprn::JobShape;

// Convert sends a source through one converter to temp.temp and waits for its result; Output then
// reads that file back. Both use the fixture's single run_, and a run converts once, so a test may
// call Convert once and needs a PrnConverterRun of its own for each further conversion.
class PrnConvertFiles : public ConvertTest {
protected:
    PrnConvertResult Convert(PrnConvertResult (*converter)(PrnConverterRun&, const PrnFileConvertArgs&),
                             const std::string& source, int colours = 4, const TaskInfo& task = TaskInfo())
    {
        PrnFileConvertArgs args;
        args.source = source;
        args.output = Temp("temp.temp");
        args.colourCount = colours;
        args.task = task;
        // The converter and its arguments are captured by value, so the job does not depend on the
        // locals of this function.
        return RunToEnd(run_, [converter, args](PrnConverterRun& r) { return converter(r, args); });
    }
    std::vector<uint8_t> Output() { return ReadAll(Temp("temp.temp")); }

    PrnConverterRun run_{services_};
};

// The output file: the header bytes, then the given lines.
std::vector<uint8_t> Expected(std::vector<uint8_t> header, const std::vector<std::vector<uint8_t>>& lines)
{
    // The header parameter is a copy, so the lines can be appended to it without changing the
    // caller's bytes.
    for (const auto& l : lines)
        header.insert(header.end(), l.begin(), l.end());
    return header;
}

std::vector<uint8_t> Zeros(size_t n) { return std::vector<uint8_t>(n, 0); }

// Independent 1-bit to 2-bit expansion: each set bit becomes the pixel 3.
std::vector<uint8_t> Expand(const std::vector<uint8_t>& line)
{
    // Pixels run from the high bit down. The byte 0xA0 has bits 0 and 2 set, which become 0xC0 and
    // 0x0C, so it expands to 0xCC followed by 0x00.
    std::vector<uint8_t> out(line.size() * 2, 0);
    for (size_t bit = 0; bit < line.size() * 8; ++bit)
        if (line[bit / 8] & (0x80 >> (bit % 8)))
            out[bit / 4] |= uint8_t(0xC0 >> (2 * (bit % 4)));
    return out;
}

// A four-channel job on six colours gets two blank lines after the four expanded ones in each row,
// so that every row holds as many lines as the header declares.
TEST_F(PrnConvertFiles, OneBitFourChannelsOnASixColourPrinter)
{
    JobShape s;
    s.bitsPerPixel = 1;
    s.width = 40;
    s.height = 3;
    const std::string job = WriteJob(s);
    ASSERT_EQ(Convert(ConvertPrnOneBit, job, 6).state, PrnConvertResult::State::Done);

    // The expected header is the source's with three fields changed: channels at 16, bits per
    // pixel at 20 and bytes per line at 36. A line of 40 pixels grows from 5 bytes to 40 x 2 / 8 =
    // 10.
    std::vector<uint8_t> header = synthprn::HeaderBytes(s);
    PrnStoreLe32(&header[16], 6);
    PrnStoreLe32(&header[20], 2);
    PrnStoreLe32(&header[36], 10);
    std::vector<std::vector<uint8_t>> lines;
    for (uint32_t r = 0; r < 3; ++r) {
        for (uint32_t c = 0; c < 4; ++c)
            lines.push_back(Expand(Line(s, r, c)));
        lines.push_back(Zeros(10));
        lines.push_back(Zeros(10));
    }
    EXPECT_EQ(Output(), Expected(header, lines));
    EXPECT_EQ(run_.Progress(), kPrnConvertEndMark);
}

// A legacy header has its fields at other offsets: bytes per line is at 12, where the 84-byte
// header keeps the height. A converter that wrote the 84-byte offsets here would damage other
// fields.
TEST_F(PrnConvertFiles, OneBitLegacyHeaderKeepsItsLayout)
{
    JobShape s;
    s.bitsPerPixel = 1;
    s.width = 16;
    s.height = 2;
    s.legacy = true;
    s.magic = kPrnMagic5555;
    ASSERT_EQ(Convert(ConvertPrnOneBit, WriteJob(s), 4).state, PrnConvertResult::State::Done);
    std::vector<uint8_t> header = synthprn::HeaderBytes(s);
    PrnStoreLe32(&header[12], 4);  // bytes per line 2 -> 4
    PrnStoreLe32(&header[32], 2);  // bits per pixel
    // The channels stay in the order 0 to 3 even under the 0x5555 magic. The channel-count
    // converter reverses them for the same magic, so the two must not share one rule.
    std::vector<std::vector<uint8_t>> lines;
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t c = 0; c < 4; ++c)
            lines.push_back(Expand(Line(s, r, c)));
    EXPECT_EQ(Output(), Expected(header, lines));
}

// Every two input rows become three output rows: one blank, then the second row of the pair, then
// the first. The odd height checks that a last row without a partner is left out.
TEST_F(PrnConvertFiles, ThreeGroupRowsOf1001RowsAt1200Dpi)
{
    JobShape s;
    s.width = 16;
    s.height = 1001;
    s.yDpi = 1200;
    s.xDpi = 360;
    std::vector<uint32_t> progress;
    run_.SetProgressHookForTest([&](uint32_t p) { progress.push_back(p); });
    ASSERT_EQ(Convert(ConvertPrnThreeGroupRows, WriteJob(s)).state, PrnConvertResult::State::Done);

    // 1001 / 2 gives 500 whole pairs, so the height is 500 x 3 = 1500 rows. The y resolution rises
    // by the same factor of 3 / 2, from 1200 to 1800.
    std::vector<uint8_t> header = synthprn::HeaderBytes(s);
    PrnStoreLe32(&header[12], 1500);
    PrnStoreLe32(&header[28], 1800);
    std::vector<std::vector<uint8_t>> lines;
    for (uint32_t i = 0; i < 500; ++i) {
        for (uint32_t c = 0; c < 4; ++c)
            lines.push_back(Zeros(4));                      // row 3i blank
        for (uint32_t c = 0; c < 4; ++c)
            lines.push_back(Line(s, 2 * i + 1, c));         // row 3i + 1: input row 2i + 1
        for (uint32_t c = 0; c < 4; ++c)
            lines.push_back(Line(s, 2 * i, c));             // row 3i + 2: input row 2i
    }
    EXPECT_EQ(Output(), Expected(header, lines));           // input row 1000 dropped
    ASSERT_FALSE(progress.empty());
    // Progress counts input rows, not output rows: 500 pairs make 1000 although 1500 rows were
    // written. The hook's last value is still a row count; the end mark shows in Progress after
    // that.
    EXPECT_EQ(progress.back(), 1000u);
    EXPECT_EQ(run_.Progress(), kPrnConvertEndMark);
}

// Channels 4 and 5 of the source are passed over, and the header must then declare 4 channels. The
// single pair of rows gives a height of 3.
TEST_F(PrnConvertFiles, ThreeGroupRowsTakesTheFirstFourOfSixChannels)
{
    JobShape s;
    s.width = 16;
    s.height = 2;
    s.channels = 6;
    s.yDpi = 1200;
    ASSERT_EQ(Convert(ConvertPrnThreeGroupRows, WriteJob(s)).state, PrnConvertResult::State::Done);
    std::vector<uint8_t> header = synthprn::HeaderBytes(s);
    PrnStoreLe32(&header[12], 3);
    PrnStoreLe32(&header[16], 4);
    PrnStoreLe32(&header[28], 1800);
    // The list starts with the four blank lines of output row 0. The loop adds input row 1 before
    // input row 0, the swapped order within a pair.
    std::vector<std::vector<uint8_t>> lines(4, Zeros(4));
    for (uint32_t row : {1u, 0u})
        for (uint32_t c = 0; c < 4; ++c)
            lines.push_back(Line(s, row, c));
    EXPECT_EQ(Output(), Expected(header, lines));
}

// Each pair of rows A and B is written channel by channel from 3 down to 0, with the A line
// directly before the B line of the same channel.
TEST_F(PrnConvertFiles, SpPairsInterleaveTheTwoRowsFromTheLastChannel)
{
    JobShape s;
    s.width = 24;
    s.height = 5;  // the last odd row is dropped
    s.yDpi = 1200;
    ASSERT_EQ(Convert(ConvertPrnSpPairs, WriteJob(s)).state, PrnConvertResult::State::Done);
    std::vector<uint8_t> header = synthprn::HeaderBytes(s);
    // Five rows hold two whole pairs, so the height becomes 4. The y resolution stays at 1200,
    // because this converter reorders lines and adds none.
    PrnStoreLe32(&header[12], 4);
    std::vector<std::vector<uint8_t>> lines;
    for (uint32_t pair = 0; pair < 2; ++pair)
        for (int c = 3; c >= 0; --c) {  // A3 B3 A2 B2 A1 B1 A0 B0
            lines.push_back(Line(s, 2 * pair, uint32_t(c)));
            lines.push_back(Line(s, 2 * pair + 1, uint32_t(c)));
        }
    EXPECT_EQ(Output(), Expected(header, lines));
}

// The source channel of each output line depends on the channel count, the colour count and the
// magic. Surplus channels are dropped. Missing colours are blank when four channels go to six, but
// take channel 4 again when six go to eight.
TEST_F(PrnConvertFiles, ChannelCountTable)
{
    struct Case {
        const char* name;
        uint32_t channels;
        int colours;
        bool legacy;
        uint32_t magic;
        std::vector<int> order;  // source channel per output line; -1 blank
    } cases[] = {
        {"six to eight colours", 6, 8, false, kPrnMagicVKDR, {0, 1, 2, 3, 4, 4, 4, 4}},
        {"0x5555 four to four: reversed", 4, 4, true, kPrnMagic5555, {3, 2, 1, 0}},
        {"fyft four to four: unchanged", 4, 4, true, kPrnMagicFyft, {0, 1, 2, 3}},
        {"four to six colours", 4, 6, false, kPrnMagicVKDR, {0, 1, 2, 3, -1, -1}},
        {"0x5555 four to six", 4, 6, true, kPrnMagic5555, {3, 2, 1, 0, -1, -1}},
        {"five to four", 5, 4, false, kPrnMagicVKDR, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobShape s;
        s.width = 12;
        s.height = 3;
        s.channels = c.channels;
        s.legacy = c.legacy;
        s.magic = c.magic;
        PrnConverterRun run(services_);
        PrnFileConvertArgs args;
        args.source = WriteJob(s);
        args.output = Temp("temp.temp");
        args.colourCount = c.colours;
        ASSERT_EQ(RunToEnd(run, [args](PrnConverterRun& r) { return ConvertPrnChannelCount(r, args); }).state,
                  PrnConvertResult::State::Done);
        std::vector<uint8_t> header = synthprn::HeaderBytes(s);
        // Only the channel count changes in the header. It is at offset 28 in a legacy header and
        // at 16 in the 84-byte one.
        PrnStoreLe32(&header[c.legacy ? 28 : 16], uint32_t(c.colours));
        std::vector<std::vector<uint8_t>> lines;
        for (uint32_t r = 0; r < 3; ++r)
            for (int src : c.order)
                lines.push_back(src < 0 ? Zeros(3) : Line(s, r, uint32_t(src)));
        EXPECT_EQ(Output(), Expected(header, lines));
    }
}

// The cancel is already set when the conversion starts, yet one whole row is written, because the
// converter looks at it after a row and not before. That row is 4 lines of 12 x 2 / 8 = 3 bytes.
// The end mark is set for a stopped run as well.
TEST_F(PrnConvertFiles, ChannelCountStopsAfterTheRowOfACancel)
{
    JobShape s;
    s.width = 12;
    s.height = 50;
    s.channels = 6;
    services_.cancel = true;
    ASSERT_EQ(Convert(ConvertPrnChannelCount, WriteJob(s), 4).state, PrnConvertResult::State::Stopped);
    EXPECT_EQ(Output().size(), kPrnHeaderSize + 4 * 3);
    EXPECT_EQ(run_.Progress(), kPrnConvertEndMark);
}

// An eight-channel row becomes two four-channel rows. For each group of two input rows the
// converter writes the upper channels of both rows, then the lower channels of both, which doubles
// the rows and the y resolution.
TEST_F(PrnConvertFiles, EightChannelAt600DpiTakesTwoRowsPerGroup)
{
    for (bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy header" : "84-byte header");
        JobShape s;
        s.width = 8;
        // Five rows make two groups of two; the fifth row has no partner and is left out.
        s.height = 5;
        s.channels = 8;
        s.legacy = legacy;
        s.magic = legacy ? kPrnMagicFyft : kPrnMagicVKDR;
        const std::string job = WriteJob(s);
        PrnConverterRun run(services_);
        PrnFileConvertArgs args;
        args.source = job;
        args.output = Temp("temp.temp");
        args.task = TaskFor(s, job);
        ASSERT_EQ(RunToEnd(run, [args](PrnConverterRun& r) { return ConvertPrnEightChannel(r, args); }).state,
                  PrnConvertResult::State::Done);

        // The first 84 bytes of the file (a legacy one's data bytes too) with the fields in their
        // 84-byte places.
        const std::vector<uint8_t> file = ReadAll(job);
        // The expected header starts as a copy of the file's first bytes, so whatever the stores
        // below leave alone must come through unchanged.
        std::vector<uint8_t> headerBytes(file.begin(), file.begin() + kPrnHeaderSize);
        // The output has the 84-byte layout whatever the source had, so a legacy magic must be
        // replaced too. Otherwise a reader would look for the fields at the legacy offsets.
        PrnStoreLe32(&headerBytes[0], kPrnMagicVKDR);
        PrnStoreLe32(&headerBytes[8], s.width);
        PrnStoreLe32(&headerBytes[12], 8);  // (5 / 2) x 2 x 2
        PrnStoreLe32(&headerBytes[16], 4);
        PrnStoreLe32(&headerBytes[20], 2);
        PrnStoreLe32(&headerBytes[24], s.xDpi);
        PrnStoreLe32(&headerBytes[28], 1200);
        PrnStoreLe32(&headerBytes[36], synthprn::BytesPerLine(s));
        // A legacy source has its channels in reverse, so each half is read from its highest
        // channel down: 7 to 4, then 3 to 0.
        const std::vector<int> upper = legacy ? std::vector<int>{7, 6, 5, 4} : std::vector<int>{4, 5, 6, 7};
        const std::vector<int> lower = legacy ? std::vector<int>{3, 2, 1, 0} : std::vector<int>{0, 1, 2, 3};
        std::vector<std::vector<uint8_t>> lines;
        // The order for group 0 is row 0 upper, row 1 upper, row 0 lower, row 1 lower. Taking both
        // halves of row 0 first would give the right number of lines in the wrong order.
        for (uint32_t g = 0; g < 2; ++g)
            for (const auto* half : {&upper, &lower})
                for (uint32_t k = 0; k < 2; ++k)
                    for (int c : *half)
                        lines.push_back(Line(s, 2 * g + k, uint32_t(c)));
        EXPECT_EQ(Output(), Expected(headerBytes, lines));

        TaskInfo source, converted;
        // The run keeps two task records. The converted one has the new resolution, height and
        // channel count. The source one keeps its 600 dpi but also reports 4 channels, although
        // the file holds 8.
        ASSERT_TRUE(run.ConvertedTasks(source, converted));
        EXPECT_EQ(converted.header.yDpi, 1200u);
        EXPECT_EQ(converted.header.height, 8u);
        EXPECT_EQ(converted.header.channels, 4u);
        EXPECT_EQ(source.header.channels, 4u);
        EXPECT_EQ(source.header.yDpi, 600u);
    }
}

TEST_F(PrnConvertFiles, SourcesThatCannotBeConvertedFail)
{
    using Conv = PrnConvertResult (*)(PrnConverterRun&, const PrnFileConvertArgs&);
    const Conv all[] = {ConvertPrnOneBit, ConvertPrnThreeGroupRows, ConvertPrnSpPairs, ConvertPrnChannelCount,
                        ConvertPrnEightChannel};
    const std::string unknown = Exe("unknown.prn");
    // 200 bytes are more than a whole header, so the file is refused for its magic and not for its
    // length.
    std::vector<uint8_t> bytes(200, 0x11);
    std::memcpy(bytes.data(), "ABCD", 4);
    ASSERT_TRUE(synthprn::WriteFile(unknown, bytes));
    for (Conv conv : all) {
        {
            PrnConverterRun run(services_);
            PrnFileConvertArgs args{Exe("missing.prn"), Temp("temp.temp"), 4, "", TaskInfo()};
            const PrnConvertResult r = RunToEnd(run, [&](PrnConverterRun& x) { return conv(x, args); });
            EXPECT_EQ(r.state, PrnConvertResult::State::Failed);
            EXPECT_EQ(r.failure, PrnConvertFailure::SourceNotOpened);
            // A failed run sets the end mark as well, so the mark tells that a run is over and not
            // that it succeeded; the result has to be read for that.
            EXPECT_EQ(run.Progress(), kPrnConvertEndMark);
        }
        {
            PrnConverterRun run(services_);
            PrnFileConvertArgs args{unknown, Temp("temp.temp"), 4, "", TaskInfo()};
            const PrnConvertResult r = RunToEnd(run, [&](PrnConverterRun& x) { return conv(x, args); });
            EXPECT_EQ(r.failure, PrnConvertFailure::HeaderNotReadable);
        }
    }
}

// A source that ends early ends the conversion as failed; no row is made up of what a buffer held.
TEST_F(PrnConvertFiles, StreamConvertersFailOnAShortSourceWithoutRepeatingRows)
{
    JobShape s;
    s.width = 16;
    s.height = 10;
    s.yDpi = 1200;
    std::vector<uint8_t> file = synthprn::File(s);
    // A row is 4 channels of 16 x 2 / 8 = 4 bytes, so the file ends 3 bytes into its sixth row
    // while the header still declares ten.
    file.resize(kPrnHeaderSize + 5 * 4 * 4 + 3);  // five rows and a part
    const std::string job = Exe("short.prn");
    ASSERT_TRUE(synthprn::WriteFile(job, file));
    // The channel-count converter can write all five whole rows, 5 x 16 bytes. The two others work
    // on pairs and get only two: 2 x 3 x 16 bytes for the three-group rows and 2 x 32 for the SP
    // pairs. The fifth row is not written without its partner.
    struct Case {
        PrnConvertResult (*conv)(PrnConverterRun&, const PrnFileConvertArgs&);
        size_t bytesWritten;  // the whole rows (or pairs) the source held
    } cases[] = {
        {ConvertPrnChannelCount, kPrnHeaderSize + 5 * 16},
        {ConvertPrnThreeGroupRows, kPrnHeaderSize + 2 * 3 * 16},
        {ConvertPrnSpPairs, kPrnHeaderSize + 2 * 32},
    };
    for (const Case& c : cases) {
        PrnConverterRun run(services_);
        PrnFileConvertArgs args{job, Temp("temp.temp"), 4, "", TaskInfo()};
        const PrnConvertResult r = RunToEnd(run, [&](PrnConverterRun& x) { return c.conv(x, args); });
        EXPECT_EQ(r.failure, PrnConvertFailure::SourceTooShort);
        EXPECT_EQ(Output().size(), c.bytesWritten);
    }
}

// Each case takes one value outside what its converter handles: too many channels or colours, too
// few of them, or a y resolution that does not fit. The answer must be NotSupported, which is kept
// apart from HeaderNotReadable.
TEST_F(PrnConvertFiles, LayoutsOutsideTheBuffersAreNotSupported)
{
    struct Case {
        const char* name;
        PrnConvertResult (*conv)(PrnConverterRun&, const PrnFileConvertArgs&);
        uint32_t channels, bpp, yDpi;
        int colours;
    } cases[] = {
        {"one-bit, nine channels", ConvertPrnOneBit, 9, 1, 600, 4},
        {"one-bit, nine colours", ConvertPrnOneBit, 4, 1, 600, 9},
        {"channel count, three colours", ConvertPrnChannelCount, 4, 2, 600, 3},
        {"channel count, seventeen channels", ConvertPrnChannelCount, 17, 2, 600, 4},
        {"three groups, three channels", ConvertPrnThreeGroupRows, 3, 2, 1200, 4},
        {"SP pairs, six channels", ConvertPrnSpPairs, 6, 2, 1200, 4},
        {"eight channels, nine channels", ConvertPrnEightChannel, 9, 2, 600, 4},
        {"eight channels, 200 dpi", ConvertPrnEightChannel, 8, 2, 200, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobShape s;
        s.width = 8;
        s.height = 2;
        s.channels = c.channels;
        s.bitsPerPixel = c.bpp;
        s.yDpi = c.yDpi;
        PrnConverterRun run(services_);
        // The job is generated from the same shape as its header, so the file agrees with itself
        // and the layout is the reason for the refusal.
        PrnFileConvertArgs args{WriteJob(s), Temp("temp.temp"), c.colours, "", TaskInfo()};
        const PrnConvertResult r = RunToEnd(run, [&](PrnConverterRun& x) { return c.conv(x, args); });
        EXPECT_EQ(r.failure, PrnConvertFailure::NotSupported);
    }
}

// A cancel in the middle of each file converter: the channel-count and eight-channel conversions
// stop by themselves, the others when the job's way out stops them; none outlives the Stop.
TEST_F(PrnConvertFiles, ACancelInTheMiddleOfEachFileConverter)
{
    struct Case {
        const char* name;
        PrnConvertResult (*conv)(PrnConverterRun&, const PrnFileConvertArgs&);
        uint32_t channels, bpp, yDpi;
        bool stopsOnCancel;
        bool held;  // the engine's one-and-a-half converter has no progress hook: it may finish first
    } cases[] = {
        {"one-bit", ConvertPrnOneBit, 4, 1, 600, false, true},
        {"one and a half", ConvertPrnOneAndHalfFile, 4, 2, 1200, false, false},
        {"three-group rows", ConvertPrnThreeGroupRows, 4, 2, 1200, false, true},
        {"SP pairs", ConvertPrnSpPairs, 4, 2, 1200, false, true},
        {"channel count", ConvertPrnChannelCount, 6, 2, 600, true, true},
        {"eight channels", ConvertPrnEightChannel, 8, 2, 600, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobShape s;
        s.width = 256;
        s.height = 4000;
        s.channels = c.channels;
        s.bitsPerPixel = c.bpp;
        s.yDpi = c.yDpi;
        // Each case has its own services because the cancel flag stays set once a case has raised
        // it, and the next converter would then stop at its start.
        FakeConvertServices services;
        PrnConverterRun run(services);
        PrnFileConvertArgs args{WriteJob(s), Temp("temp.temp"), 4, Exe(), TaskInfo()};
        // Holds the converter from row 100 of 4000, so a held case cannot finish before the
        // cancel. The hook watches the cancel flag and not StopRequested, so the flag must be set
        // before Stop is called, or Stop would wait for a thread that never leaves this loop.
        run.SetProgressHookForTest([&](uint32_t rows) {
            // Held in the middle until the operator cancels.
            while (rows >= 100 && !services.cancel.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        ASSERT_TRUE(run.Start(PrnConverterKind::OneBit, [&](PrnConverterRun& r) { return c.conv(r, args); }));
        while (run.Progress() < 100)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        services.cancel = true;
        // These converters look at the cancel themselves, so the test waits for their end without
        // calling Stop. A converter that ignored the cancel would hang here.
        if (c.stopsOnCancel) {
            while (!run.Ended())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(run.Result().state, PrnConvertResult::State::Stopped);
        }
        // Ends the converters that do not look at the cancel. It also has to come before the end
        // of the loop body, since the job refers to args, which is declared after run and is
        // destroyed first.
        run.Stop();
        EXPECT_TRUE(run.Ended());
        if (c.held) {
            EXPECT_EQ(run.Result().state, PrnConvertResult::State::Stopped);
            EXPECT_LT(Output().size(), synthprn::File(s).size());
        }
        // The output is free for the next job's converter.
        PrnOutputClaim next;
        // The claim can be taken only if the stopped converter has given up its own claim on the
        // same path.
        EXPECT_TRUE(next.Take(Temp("temp.temp")));
    }
}

// The test takes the claim first, in the place of another converter that is still writing. The
// conversion must then fail with OutputBusy and not write into the same file. Once the claim is
// released, the same job converts normally.
TEST_F(PrnConvertFiles, OneWriterPerOutputFile)
{
    JobShape s;
    PrnOutputClaim held;
    ASSERT_TRUE(held.Take(Temp("temp.temp")));
    const PrnConvertResult r = Convert(ConvertPrnChannelCount, WriteJob(s), 6);
    EXPECT_EQ(r.failure, PrnConvertFailure::OutputBusy);
    held.Release();
    // A new run is needed because run_ has used up its one conversion on the refused attempt. The
    // source is the job file that WriteJob left on disk for that attempt.
    PrnConverterRun again(services_);
    PrnFileConvertArgs args{Exe("job.prn"), Temp("temp.temp"), 6, "", TaskInfo()};
    EXPECT_EQ(RunToEnd(again, [&](PrnConverterRun& x) { return ConvertPrnChannelCount(x, args); }).state,
              PrnConvertResult::State::Done);
}

} // namespace

namespace {

// A header whose size fields the file cannot hold (a damaged bytes-per-line or y resolution) is
// refused before anything is sized from it: each converter once sized and cleared gigabytes of
// buffers from such a field before it failed.
TEST_F(PrnConvertFiles, DamagedSizeFieldsAreRefusedBeforeAnyBuffer)
{
    using Converter = PrnConvertResult (*)(PrnConverterRun&, const PrnFileConvertArgs&);
    struct Case {
        const char* name;
        Converter converter;
        uint32_t bitsPerPixel, yDpi;
        size_t field;    // offset in the 84-byte header
        uint32_t value;
        // The one-and-a-half converter reports the same damage as NotSupported, while the others
        // call the header unreadable, so the expected failure is kept per case.
        PrnConvertFailure failure;
    };
    // 0x7FFFFFFF is the largest signed 32-bit number, so a check for negative values lets it pass.
    // It has to be compared with the length of the file, which is only a few hundred bytes here.
    const Case cases[] = {
        {"one bit, bytes per line", ConvertPrnOneBit, 1, 600, 36, 0x7FFFFFFF, PrnConvertFailure::HeaderNotReadable},
        {"three-group rows, bytes per line", ConvertPrnThreeGroupRows, 2, 600, 36, 0x7FFFFFFF,
         PrnConvertFailure::HeaderNotReadable},
        {"SP pairs, bytes per line", ConvertPrnSpPairs, 2, 600, 36, 0x7FFFFFFF, PrnConvertFailure::HeaderNotReadable},
        {"channel count, bytes per line", ConvertPrnChannelCount, 2, 600, 36, 0x7FFFFFFF,
         PrnConvertFailure::HeaderNotReadable},
        {"eight channels, bytes per line", ConvertPrnEightChannel, 2, 600, 36, 0x7FFFFFFF,
         PrnConvertFailure::HeaderNotReadable},
        {"eight channels, y resolution", ConvertPrnEightChannel, 2, 600, 28, 0xFFFFFF00,
         PrnConvertFailure::HeaderNotReadable},
        {"one and a half, bytes per line", ConvertPrnOneAndHalfFile, 2, 1200, 36, 0x7FFFFFFF,
         PrnConvertFailure::NotSupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobShape s;
        s.bitsPerPixel = c.bitsPerPixel;
        s.yDpi = c.yDpi;
        s.width = 40;
        s.height = 4;
        // The file is built whole and then one field is overwritten, so the damaged field is the
        // one thing that can cause the refusal.
        std::vector<uint8_t> file = synthprn::File(s);
        PrnStoreLe32(&file[c.field], c.value);
        const std::string job = Exe("damaged.prn");
        ASSERT_TRUE(synthprn::WriteFile(job, file));
        // A run converts once: each case has its own.
        PrnConverterRun run{services_};
        PrnFileConvertArgs args;
        args.source = job;
        args.output = Temp("temp.temp");
        args.colourCount = 4;
        const PrnConvertResult r = RunToEnd(run, [&c, args](PrnConverterRun& x) { return c.converter(x, args); });
        EXPECT_EQ(r.state, PrnConvertResult::State::Failed);
        EXPECT_EQ(r.failure, c.failure);
    }
}

}  // namespace

namespace {

// A job file is short when its data ends before the rows its header declares; one that cannot be
// read, or is no PRN, is left to the stages that refuse those.
TEST_F(PrnConvertFiles, AFileIsShortWhenItsDataEndsBeforeItsRows)
{
    // A line is 40 x 2 / 8 = 10 bytes, so the 4 rows of 4 channels take 160 bytes and the whole
    // file 84 + 160 = 244. The cases lie around that length: 244 is enough and 243 is short.
    JobShape s;
    s.width = 40;
    s.height = 4;
    const std::vector<uint8_t> whole = synthprn::File(s);
    struct Case {
        const char* name;
        size_t bytes;
        bool shortFile;
    };
    const Case cases[] = {
        {"whole", whole.size(), false},
        {"one byte short", whole.size() - 1, true},
        {"header only", kPrnHeaderSize, true},
        {"longer than its rows", whole.size() + 5, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = whole;
        // Cuts the file or fills it up with zeros. Extra bytes after the last row do not make a
        // file short.
        file.resize(c.bytes, 0);
        const std::string job = Exe("cut.prn");
        ASSERT_TRUE(synthprn::WriteFile(job, file));
        EXPECT_EQ(PrnFileIsShort(job), c.shortFile) << c.name;
    }
    // A missing file also gives false, so a false answer does not mean that the file can be read.
    // Callers still need the later stages to find that out.
    EXPECT_FALSE(PrnFileIsShort(Exe("missing.prn")));
}

}  // namespace
