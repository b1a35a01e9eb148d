// The head layout of a job from its inputs; see HeadLayoutSetup.h.
#include "printjob/routine/HeadLayoutSetup.h"

#include <algorithm>
#include <cstring>

#include "printdata/RipDataQueue.h"
#include "printjob/routine/JobContext.h"

// Turns the inputs into the geometry and data routing of a print job, writing the results into the
// job context. BuildHeadLayout drives it: it sizes the arrays, picks an arrangement, then has the
// helpers fill offsets, spacings, overlaps, ink order, line map, routing and row offsets. The
// helpers share the job's arrays and read what earlier ones left there, so their order matters:
// the interleave table comes first, the ink order precedes the line map, and the socket map
// precedes the routing. Last, the head settings receive raw pointers into those arrays. The line
// order tables here hold two halves, each with four rows of L entries.
const uint16_t kLineOrderT32a[32] = {1, 9, 17, 25, 2, 10, 18, 26, 5, 13, 21, 29, 6, 14, 22, 30,
                                     0, 8, 16, 24, 3, 11, 19, 27, 4, 12, 20, 28, 7, 15, 23, 31};
// The same rows as T32a with each group of four reversed: 1, 9, 17, 25 becomes 25, 17, 9, 1.
const uint16_t kLineOrderT32b[32] = {25, 17, 9, 1, 26, 18, 10, 2, 29, 21, 13, 5, 30, 22, 14, 6,
                                     24, 16, 8, 0, 27, 19, 11, 3, 28, 20, 12, 4, 31, 23, 15, 7};
// The 16-entry tables go with L = 2: two halves of eight, each four rows of two.
const uint16_t kLineOrderT16a[16] = {14, 15, 0, 1, 12, 13, 2, 3, 8, 9, 6, 7, 10, 11, 4, 5};
const uint16_t kLineOrderT16b[16] = {0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7};
const double kNozzleRowB[8] = {1.04 / 25.4, 9.18 / 25.4, 17.32 / 25.4, 1.0, 0, 8.14 / 25.4, 0.64, 24.42 / 25.4};

// Rounds each distance, given in 1/360 inch, to whole dots at p and divides by p again, so the
// positions fall on the dot grid. For p = 720 and scale 1 the dots are 720, 29, 489, 259, 0, 691,
// 230, 461, so out[1] is 29 / 720. A p of 0 gives all zeros instead of a division by zero.
void NozzleRowA(double p, double dotScale, double out[8])
{
    auto c = [&](double a) { return a * dotScale / 360.0 * p + 0.5; };
    const int g0 = int(c(0));
    const int g1 = int(c(double(14.4f)));
    const int g2 = int(c(double(115.2f)));
    const int g3 = int(c(double(129.6f)));
    // The last four build on the already truncated first four, so the rounding adds up: at p =
    // 720, g6 is int(29 + 662.9) = 691.
    const int g7 = int(g0 + c(360));
    const int g6 = int(g1 + c(double(331.2f)));
    const int g5 = int(g2 + c(double(129.6f)));
    const int g4 = int(g3 + c(double(100.8f)));
    const int g[8] = {g7, g1, g5, g3, g0, g6, g2, g4};
    for (int i = 0; i < 8; ++i)
        out[i] = p != 0 ? g[i] / p : 0.0;
}

namespace {

// Subtracts in doubles and truncates, as every overlap step does.
int32_t Less(int32_t value, double overlap) { return int32_t(double(value) - overlap); }

// Picks at most one arrangement and loads its table. It only ever sets the flags, so the caller
// clears them first. With six heads that qualify for interleaving, v = 3 or 9 gives mode 3, v = 2
// or 4 gives mode 2, and v = 6 or 12 gives none, being a multiple of J.
void Arrangement(const HeadLayoutInputs& in, JobContext& job, unsigned v)
{
    const int J = in.jobHeads, F = in.firstHead;
    const bool sameHeads = in.modelHeads == in.workHeads;
    // J > 2 is tested before the modulo, so short-circuiting keeps a J of 0 from dividing.
    const bool interleavable = sameHeads && !in.type8C1G && !in.pattern && J % 2 == 0 && J > 2 && F % 2 == 0 &&
                               !in.stacking && J > 0 && v % unsigned(J) != 0 && in.featherTypeIndex == 1.0;
    // Tested first, so it wins over interleaving; it depends on neither v nor stacking.
    if (sameHeads && !in.pattern && in.type8C4G && in.colourCount == 8 && in.groupCount == 2 && in.workHeads == J) {
        job.groupMode = 4;
        job.twoPassFourGroup = true;
        if (in.log) in.log(4193, "bool_is_2pass_4g");
    } else if (interleavable && J == 6 && v % 3 == 0) {
        job.groupMode = 3;
        job.interleaveHeads = true;
    } else if (interleavable && v % 2 == 0) {
        job.groupMode = 2;
        job.interleaveHeads = true;
    }
    if (job.interleaveHeads || job.twoPassFourGroup) {
        job.interleaveTable = in.interleaveTable ? in.interleaveTable(job.groupMode) : std::vector<uint8_t>();
        // Pads a short or empty table with zeros, so that indexes below 128 stay valid.
        job.interleaveTable.resize(128, 0);
    } else {
        job.interleaveTable.assign(128, 0);
    }
}

// Takes the overlaps off the base offsets the caller has put in headYOffsets, so those must be set
// before. Less truncates at every step, not once at the end: two overlaps of 1.5 from 0 give -1
// and then -2, not -3.
void YOverlaps(const HeadLayoutInputs& in, JobContext& job)
{
    const int J = in.jobHeads, F = in.firstHead, G = std::max(in.headsPerGroup, 1);
    auto& y = job.headYOffsets;
    auto overlapT = [&](int s) { return in.overlapT ? in.overlapT(s) : 0.0; };
    if (job.interleaveHeads) {
        // One entry per head: nine boards of eight heads pass 64.
        std::vector<int32_t> t(size_t(std::max(J, 64)), 0);
        // t[h] is minus the sum of the last h overlaps. With J = 4 and F = 0, t[1] takes off
        // overlap 2, and t[3] takes off overlaps 2, 1 and 0.
        for (int h = 1; h < J; ++h)
            for (int j = J - 1; j >= J - h; --j)
                t[size_t(h)] = Less(t[size_t(h)], overlapT(F + j - 1));
        // The table value is the head's position, so it selects the sum. For position 2 and
        // overlaps of 10, the base 1600 becomes 1580.
        for (int i = 0; i < J; ++i)
            y[size_t(i)] += t[job.interleaveTable[size_t(i)] % t.size()];
    } else if (!in.pattern || in.patternUsesJobLayout) {
        if (in.stacking) {
            // Adds up only along the same place in each group: with G = 2, head 5 uses j = 1, 3,
            // 5. Where h is a multiple of G, j starts at 0, so the overlap callback must accept F
            // - 1.
            for (int h = 0; h < J; ++h)
                for (int j = h % G; j <= h; j += G)
                    y[size_t(h)] = Less(y[size_t(h)], overlapT(F + j - 1));
            // Mirrors the heads and measures from the new first one: 0, 0, 790, 780 becomes 0,
            // -10, 780, 780. The first value is saved in o because the loop overwrites y[0] before
            // the other entries use it.
            std::reverse(y.begin(), y.begin() + J);
            const int32_t o = J > 0 ? y[0] : 0;
            for (int i = 0; i < J; ++i)
                y[size_t(i)] = o - y[size_t(i)];
        } else {
            for (int h = 1; h < J; ++h)
                for (int j = J - 1; j >= J - h; --j)
                    y[size_t(h)] = Less(y[size_t(h)], overlapT(F + j - 1));
        }
    }
    // Replaces whatever the branches above worked out: a stacked pattern puts its heads exactly
    // one band apart, without overlaps.
    if (in.pattern && in.stacking) {
        for (int i = 0; i < J; ++i)
            y[size_t(i)] = in.bandHeight * i;
        job.job.patternStacked = 1;
    }
    if (job.twoPassFourGroup) {
        // The copy is needed because the loop would otherwise read entries it has already
        // replaced. A table value of J or more gives 0.
        const std::vector<int32_t> copy(y.begin(), y.begin() + J);
        for (int i = 0; i < J; ++i) {
            const size_t from = job.interleaveTable[size_t(i)];
            y[size_t(i)] = from < copy.size() ? copy[from] : 0;
        }
    }
}

// Loads the spacings of the model's heads, makes them non-negative and moves the working range to
// the front.
void Spacings(const HeadLayoutInputs& in, JobContext& job, bool arranged)
{
    const int N = in.modelHeads, F = in.firstHead, W = in.workHeads;
    if (in.grilleSpacing)
        in.grilleSpacing(arranged, job.rightSpacing.data(), job.leftSpacing.data(), N);
    // Starting at 0 means values are only ever shifted up. Left -3, 2 with right 1, 0 gives low =
    // -3 and so left 0, 5 and right 4, 3. Both sides share one shift, which keeps their
    // differences.
    double low = 0;
    for (int i = 0; i < N; ++i)
        low = std::min({low, job.leftSpacing[size_t(i)], job.rightSpacing[size_t(i)]});
    for (int i = 0; i < N; ++i) {
        job.leftSpacing[size_t(i)] -= low;
        job.rightSpacing[size_t(i)] -= low;
    }
    // Copying upwards in place works because the source F + i is never behind the target i.
    for (int i = 0; i < W; ++i) {
        job.leftSpacing[size_t(i)] = job.leftSpacing[size_t(F + i)];
        job.rightSpacing[size_t(i)] = job.rightSpacing[size_t(F + i)];
    }
}

// Stores for each working head the overlap with its predecessor, indexed from the first working
// head. Heads without a predecessor are skipped and keep the zeros BuildHeadLayout assigned.
void OverlapRows(const HeadLayoutInputs& in, JobContext& job, bool arranged)
{
    const int F = in.firstHead, W = in.workHeads;
    auto fill = [&](int i, int a) {
        const double t = in.overlapT ? in.overlapT(a) : 0.0;
        for (int k = 0; k < 4; ++k)
            job.overlapRows[size_t((i - F) * 4 + k)] = int32_t(t);
        job.overlapLeft[size_t(i - F)] = in.overlapLeft ? in.overlapLeft(a) : 0.0;
        job.overlapRight[size_t(i - F)] = in.overlapRight ? in.overlapRight(a) : 0.0;
    };
    if (arranged) {
        // The first groupMode heads have no predecessor in this arrangement. The bound of 128 is
        // the table's size.
        for (int i = F + int(job.groupMode); i < F + W && i < 128; ++i)
            fill(i, job.interleaveTable[size_t(i)] - 1);
        const double centre = in.overlapT ? in.overlapT(W / 2 - 1) : 0.0;
        // Only a negative overlap is passed on, as its magnitude: -5 becomes 5. Otherwise the
        // job's field is left as it was.
        if (centre < 0)
            job.job.centreOverlap = uint32_t(-centre);
    } else if (!in.pattern || in.patternUsesJobLayout) {
        const int s = in.stacking ? in.groupCount : 1;
        for (int i = F + s; i < F + W; ++i)
            fill(i, i - 1);
    }
}

// Fills the ink row of each of the 8 rows per head, in two halves of 4 per head. The first fill
// covers the whole model; the special printer types then write their own order over it.
void InkOrder(const HeadLayoutInputs& in, JobContext& job, bool arranged)
{
    const int N = in.modelHeads, W = in.workHeads, F = in.firstHead;
    std::vector<int8_t> seq(job.inkSequence.size(), 0);
    using Order = HeadLayoutInputs::InkOrder;
    auto fill = [&](Order order, int heads, int first) {
        if (in.inkSequence) in.inkSequence(order, seq.data(), heads, first);
    };
    fill(arranged ? Order::HeadOrder : Order::Plain, N, 0);
    if (in.typeHd) {
        if (in.log) in.log(4822, "GetPrintColorMapXP600RawHD");
        fill(Order::Twice, W, F);
    } else if (in.type8C1G && in.pattern) {
        if (in.patternInkByGroup) {
            if (in.log) in.log(4834, "GetPrintColorMapXP600");
            fill(Order::ByGroup, W, F);
        } else {
            if (in.log) in.log(4829, "GetPrintColorMapXP600Calibration");
            fill(Order::ForGroup, W, F);
        }
    } else if (in.type8C1G) {
        if (in.log) in.log(4840, "GetPrintColorMapXP600");
        fill(Order::ByGroup, W, F);
    } else {
        // Reading from a copy matters when F > 0: with F = 1 and W = 2, writing seq[8] for the
        // second half would spoil the source of i = 4.
        const std::vector<int8_t> plain = seq;
        const size_t n = size_t(W) * 4;
        for (size_t i = 0; i < n; ++i) {
            const size_t from = size_t(F) * 4 + i;
            const int8_t v = from < plain.size() ? plain[from] : 0;
            if (i < seq.size()) seq[i] = v;
            if (n + i < seq.size()) seq[n + i] = v;
        }
    }
    // A blank row of -1 becomes 255 here, which LineTables recognises as greater than 3.
    for (size_t i = 0; i < seq.size(); ++i)
        job.inkSequence[i] = uint8_t(seq[i]);
}

// Builds the line order of each head, then picks from it by ink row. With L = 4 a head owns 32
// line numbers, so head 1 adds 32 to the table values and no two heads share a line.
void LineTables(const HeadLayoutInputs& in, JobContext& job, const uint16_t* table, int L)
{
    const int J = in.jobHeads;
    const int block = 4 * L;
    for (int h = 0; h < J; ++h) {
        for (int e = 0; e < block; ++e) {
            job.lineOrder[size_t(h * block + e)] = uint16_t(table[e] + h * block * 2);
            job.lineOrder[size_t((J + h) * block + e)] = uint16_t(table[block + e] + h * block * 2);
        }
    }
    const bool ownOrder = in.type8C1G || in.typeHd;
    // i / 4 selects the head's block, with the second half J blocks further on. For L = 4, i = 5
    // and ink row 2, entries 24 to 27 go to lineMap 20 to 23; from T32a these are 37, 45, 53, 61.
    for (int i = 0; i < J * 4 * 2; ++i) {
        int s = job.inkSequence[size_t(ownOrder ? i : i % (J * 4))];
        // A row left blank (-1) in the settings would index outside the head's block.
        if (s > 3) s = i % 4;
        std::memcpy(&job.lineMap[size_t(i * L)], &job.lineOrder[size_t((i / 4) * block + s * L)],
                    sizeof(uint16_t) * size_t(L));
    }
}

// Describes for the band frames which socket and board each head belongs to. It needs the finished
// socket map, with switched-off heads already at -1, and clears its lists so that a repeated
// set-up does not append.
void Routing(const HeadLayoutInputs& in, JobContext& job)
{
    BandFrameSettings& f = job.frames;
    f.wordsPerHeadColumn = in.newHeadBoard ? 400 : 200;
    f.wordsPerColumn = in.jobHeads * f.wordsPerHeadColumn;
    f.mode16 = in.newHeadBoard ? 1 : 0;
    f.routingMap.clear();
    for (int32_t socket : job.socketMap)
        f.routingMap.push_back(socket < 0 ? 255 : uint8_t(socket));
    f.routingStart = uint16_t(in.firstHead);
    f.routingLength = uint16_t(in.jobHeads);
    f.framedHeads = uint16_t(in.totalHeadCount);
    f.boardBytes.clear();
    f.addressWords.clear();
    f.boardHeads.clear();
    for (size_t k = 0; k < in.boardHeadCounts.size(); ++k) {
        // The head counts decide the number of boards; a missing board byte falls back to the
        // index and a missing address word to 0, so the three lists stay equally long.
        f.boardBytes.push_back(k < in.boardBytes.size() ? in.boardBytes[k] : uint16_t(k));
        f.addressWords.push_back(k < in.addressWords.size() ? in.addressWords[k] : 0);
        f.boardHeads.push_back(uint8_t(in.boardHeadCounts[k]));
    }
    f.routingTable.clear();
    for (const auto& e : in.headTable)
        f.routingTable.push_back(uint32_t(e.boardHeadCount) | uint32_t(e.firstHead) << 8 |
                                 uint32_t(e.boardIndex) << 16 | uint32_t(e.headOnBoard) << 24);
}

// Loads the calibration offsets, then applies the one-shot requests and the fan swap. It runs
// after Spacings because the copy request rewrites the left spacings from the normalised values.
void RowOffsets(const HeadLayoutInputs& in, JobContext& job, bool arranged)
{
    const int J = in.jobHeads;
    if (!in.patternNoRowOffsets && in.horCalibration) {
        std::vector<int32_t> working;
        for (int p = in.firstHead; p < in.firstHead + in.workHeads; ++p)
            working.push_back(p);
        in.horCalibration(arranged, job.rowOffsetsA.data(), job.rowOffsetsB.data(), in.modelHeads, working);
    }
    if (in.copyBidirOffsets) {
        job.rowOffsetsA = job.rowOffsetsB;
        // Gives each head the left-right difference of head 0: left 4, 9 with right 10, 12 makes
        // left[1] = 12 + 4 - 10 = 6.
        for (int i = J - 1; i >= 0; --i)
            job.leftSpacing[size_t(i)] = job.rightSpacing[size_t(i)] + job.leftSpacing[0] - job.rightSpacing[0];
    }
    // Comes after the copy, so zeroing wins when both requests are set.
    if (in.zeroRowOffsets) {
        std::fill(job.rowOffsetsA.begin(), job.rowOffsetsA.end(), 0.0);
        std::fill(job.rowOffsetsB.begin(), job.rowOffsetsB.end(), 0.0);
    }
    for (int i = 0; i < J; ++i) {
        if (job.fanFlags[size_t(i)] == 0)
            continue;
        for (int k = 0; k < 4; ++k) {
            // A flagged head trades its four rows between the two halves, which lie 4 * J apart:
            // with J = 8, head 1 swaps rows 4 to 7 with 36 to 39.
            std::swap(job.rowOffsetsA[size_t(4 * i + k)], job.rowOffsetsA[size_t(4 * i + 4 * J + k)]);
            std::swap(job.rowOffsetsB[size_t(4 * i + k)], job.rowOffsetsB[size_t(4 * i + 4 * J + k)]);
        }
    }
}

}  // namespace

// Rebuilds the layout from scratch on each call, so nothing from a previous job remains in the
// arrays it sizes.
void BuildHeadLayout(const HeadLayoutInputs& in, JobContext& job)
{
    const int N = in.modelHeads, W = in.workHeads, F = in.firstHead, J = in.jobHeads;
    const int G = std::max(in.headsPerGroup, 1), B = in.bandHeight;
    // Room for every head the model, the working range and the job name.
    const size_t n = size_t(std::max({N, F + W, J, 1}));

    job.headYOffsets.assign(n, 0);
    job.leftSpacing.assign(n, 0.0);
    job.rightSpacing.assign(n, 0.0);
    job.rowOffsetsA.assign(8 * n, 0.0);
    job.rowOffsetsB.assign(8 * n, 0.0);
    job.overlapRows.assign(4 * n, 0);
    job.overlapLeft.assign(n, 0.0);
    job.overlapRight.assign(n, 0.0);
    job.inkSequence.assign(8 * n, 0);
    job.fanFlags.assign(256, 0);
    job.groupSpacingRows.clear();
    job.stacking = in.stacking;

    // One band per full group plus the overlap within the group: with G = 2 and B = 800, head 3
    // gets 800 + groupOverlap(0). The first head of a group asks for index -1, which the callback
    // must accept.
    for (int m = 0; m < W && m < int(n); ++m)
        job.headYOffsets[size_t(m)] = (m / G) * B + (in.groupOverlap ? in.groupOverlap(m % G - 1) : 0);
    if (in.groupCount == 1)
        for (int i = 0; i < J; ++i)
            job.headYOffsets[size_t(i)] = B * i;

    PrnHeadSettings& h = job.heads;
    h = PrnHeadSettings{};
    h.headBoardType = 0;
    h.rowFactor = 1;
    h.lineMapHeads = uint32_t(J);
    h.bitsPerPixel = 2;
    h.channels = 4;
    h.headCount = J;
    job.job.headCount = uint32_t(J);
    h.xDpi = uint32_t(int(in.xPrintResolution));

    // Spreads the offset evenly and truncates: an offset of 10 over 4 heads gives 0, 2, 5, 7.
    // Without an offset the rows stay empty.
    if (in.groupSpacingOffset != 0 && W > 0)
        for (int i = 0; i < W; ++i)
            job.groupSpacingRows[i] = int(i * in.groupSpacingOffset / W);
    h.ripQueue = in.ripQueue != nullptr && in.ripQueue->GetPendingCount() > 0 ? in.ripQueue : nullptr;

    // v = (Y / 600) x X / D: the first division signed, the rest unsigned.
    const unsigned D = h.xDpi;
    // For Y = 2400, X = 1440 and D = 720, v is 4 * 1440 / 720 = 8. A D of 0 gives v = 0 instead of
    // a division by zero.
    const unsigned v = D != 0 ? unsigned(in.scaledYDpi / 600) * unsigned(in.xDpi) / D : 0;
    job.groupMode = 0;
    job.interleaveHeads = job.twoPassFourGroup = false;
    Arrangement(in, job, v);
    const bool arranged = job.interleaveHeads || job.twoPassFourGroup;

    // Sets the base offsets that YOverlaps reduces next; the interleaved positions are a fixed 800
    // apart.
    if (job.interleaveHeads)
        for (int i = 0; i < J; ++i)
            job.headYOffsets[size_t(i)] = job.interleaveTable[size_t(i)] * 800;
    else if (in.pattern && !in.stacking)
        for (int i = 0; i < J; ++i)
            job.headYOffsets[size_t(i)] = B * i;

    h.groupSize = uint32_t(job.twoPassFourGroup ? 4 : job.interleaveHeads ? 2 : G);
    // At two bits per pixel a byte holds four pixels.
    h.continueWidthPixels = in.continueWidthBytes * 4;
    h.centre = uint32_t(in.centre);
    // Has to be cleared before YOverlaps, which sets it to 1 for a stacked pattern.
    job.job.patternStacked = 0;
    job.job.pointType = uint32_t(in.pointType);

    YOverlaps(in, job);
    // Marks and group options.
    job.job.markRows = in.markRows;
    job.job.firstGroupOverlap = in.firstGroupOverlap;
    h.firstGroupOverlap = uint32_t(in.firstGroupOverlap);
    job.job.noCopyCache = 1;
    job.job.eightColourOneGroup = in.type8C1G || in.eightSpChannels ? 1 : 0;
    job.job.nozzleColumns = uint32_t(in.nozzleColumns);

    Spacings(in, job, arranged);
    job.job.headStacking = in.stacking ? 1 : 0;
    h.compensateColour = uint32_t(in.compensateColour);
    h.printerCount = uint32_t(in.printerCount);

    OverlapRows(in, job, arranged);

    const uint16_t* table = in.totalHeadCount == 2 ? kLineOrderT32a : kLineOrderT32b;
    if (in.newHeadBoard)
        table = in.eightSpChannels || in.typeHd ? kLineOrderT16b : kLineOrderT16a;

    // Dot scale and nozzle row x.
    job.encoderDpi = int(in.xResolution);
    if (D == 0) {
        job.encoderStep = 0;
        job.dotScale = 1.0;
    } else if (in.systemFlag9Off) {
        // Truncates the step and leaves the scale at 1, while the branch below rounds and keeps
        // the remainder as a scale. For 2000 over 720 this gives step 2; the other gives step 3
        // and scale 0.926.
        job.encoderStep = int(job.encoderDpi / double(D));
        job.dotScale = 1.0;
    } else {
        job.encoderStep = int(job.encoderDpi / double(D) + 0.5);
        // The step rounds to 0 when D is more than twice the encoder dpi, hence the guard.
        job.dotScale = job.encoderStep != 0 ? (job.encoderDpi / double(D)) / job.encoderStep : 1.0;
    }
    h.dotScale = job.dotScale;
    job.nozzleRowX.assign(8, 0.0);
    if (in.eightSpChannels || in.typeHd)
        std::copy(kNozzleRowB, kNozzleRowB + 8, job.nozzleRowX.begin());
    else
        NozzleRowA(in.xPrintResolution, job.dotScale, job.nozzleRowX.data());

    // L must match the table chosen above: 2 goes with the 16-entry tables, 4 with the 32-entry
    // ones.
    const int L = in.newHeadBoard ? 2 : 4;
    if (in.newHeadBoard)
        h.headBoardType = 2;
    job.lineOrder.assign(size_t(8 * L) * n, 0);
    job.lineMap.assign(size_t(8 * L) * n, 0);
    const uint32_t half = uint32_t(B / 2);
    job.bandSplit = BandSplit{half, 0, half, uint32_t(L), 2, 1, uint32_t(L), 2, 0, half, 600};

    job.socketMap = in.socketMap ? in.socketMap(arranged) : std::vector<int32_t>();
    // Only ever grows the map, so the loop below can index every model head; added entries are -1,
    // which Routing sends as 255.
    job.socketMap.resize(std::max(job.socketMap.size(), size_t(N)), -1);
    h.stackedPattern = in.stacking && in.pattern && in.patternUsesJobLayout ? 1 : 0;
    for (int i = 0; i < N; ++i)
        if (size_t(i) < in.workFlags.size() && in.workFlags[size_t(i)] == 0)
            job.socketMap[size_t(i)] = -1;

    uint8_t fan[256] = {};
    // The flags belong to the first four or two heads of the model, so they are tested on F + i
    // but stored from the first working head: with F = 2, the four-head case flags i = 0 and 1.
    for (int i = 0; i < W && i < 256; ++i)
        if ((in.fan8H4G && F + i < 4) || (in.fan6H3G && F + i < 2))
            fan[i] = 1;
    for (int i = 0; i < J && i < 256; ++i)
        job.fanFlags[size_t(i)] = fan[arranged ? job.interleaveTable[size_t(i)] : i];

    InkOrder(in, job, arranged);
    LineTables(in, job, table, L);
    Routing(in, job);
    RowOffsets(in, job, arranged);

    // These pointers refer to the job's own vectors, so the job must outlive the settings and the
    // vectors must not be resized after this point.
    h.headYOffsets = job.headYOffsets.data();
    h.leftSpacing = job.leftSpacing.data();
    h.rightSpacing = job.rightSpacing.data();
    h.rowOffsetsA = job.rowOffsetsA.data();
    h.rowOffsetsB = job.rowOffsetsB.data();
    h.overlapRows = job.overlapRows.data();
    h.overlapLeft = job.overlapLeft.data();
    h.overlapRight = job.overlapRight.data();
    h.nozzleRowX = job.nozzleRowX.data();
    h.lineMap = job.lineMap.data();
    h.inkSequence = job.inkSequence.data();
    h.bandSplit = &job.bandSplit;
    h.fanHeads = job.fanFlags.data();
    h.boardLayout = &job.frames;
    h.groupSpacingRows = &job.groupSpacingRows;
    job.job.interleaveHeads = job.interleaveHeads ? 1 : 0;
    job.job.twoPassFourGroup = job.twoPassFourGroup ? 1 : 0;
}
