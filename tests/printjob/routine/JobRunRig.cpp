/*
 * Turns BlockShape values into raw pass blocks and answers the job loop's machine calls by
 * appending to vectors instead of driving hardware. ListBlocks hands blocks out in the order they
 * were added and keeps the fetched ones alive. The cancel flag ties the rest together:
 * SendPassCommand can raise it, hanging sender threads spin on it, FetchTimeCheck turns it into a
 * stop, and the destructor raises it before joining. The sender threads touch only atomics, so the
 * journal needs no lock on their account.
 */
#include "JobRunRig.h"

#include <algorithm>
#include <cstring>

void ListBlocks::Add(const BlockShape& shape, int heads)
{
    const size_t frames = static_cast<size_t>(heads) * static_cast<size_t>(shape.columns);
    // A record takes 848 bytes here while dataBytes counts 800 for it: 4 columns on one head
    // occupy 3392 bytes after the header but report 3200.
    std::vector<uint8_t> bytes(kPassBlockHeaderBytes + frames * 848, 0);
    PassBlockHeader h{};
    h.headerSize = 192;
    h.passIndex = shape.passIndex;
    h.passTotal = shape.passTotal;
    h.yMultiple = 1;
    h.dataBytes = static_cast<int32_t>(frames * 800);
    h.imageWidth = shape.columns;
    h.xOffset = shape.xOffset;
    h.firstRow = shape.firstRow;
    h.lastRow = shape.lastRow;
    h.direction = shape.direction;
    h.blank = shape.blank ? 1 : 0;
    h.firstColumn = shape.firstColumn;
    h.lastColumn = shape.lastColumn;
    h.noFeed = shape.noFeed ? 1 : 0;
    h.lastPassRows = shape.lastPassRows;
    h.passHeight = shape.passHeight;
    h.bandIndex = shape.bandIndex;
    std::memcpy(bytes.data(), &h, sizeof h);
    // The mark is f + 1 cut to a byte, so the first record carries 1 and record 255 wraps to 0.
    for (size_t f = 0; f < frames; ++f)
        bytes[kPassBlockHeaderBytes + f * 848] = static_cast<uint8_t>(f + 1);  // marks each record
    pending.push_back(std::move(bytes));
}

// Null means closed or empty for now; Ended tells whether more blocks can come.
PassBlockHeader* ListBlocks::NextBlock()
{
    if (closed || pending.empty())
        return nullptr;
    // Moving the vector keeps its heap buffer, so earlier returned headers stay valid even when
    // taken grows.
    taken.push_back(std::move(pending.front()));
    pending.pop_front();
    return reinterpret_cast<PassBlockHeader*>(taken.back().data());
}

JobRunRig::JobRunRig(int boardCount, int headsPerBoard) : boards(boardCount)
{
    inputs.boardHeads.assign(static_cast<size_t>(boardCount), headsPerBoard);
    inputs.jobHeadCount = boardCount * headsPerBoard;
    inputs.encoderStep = 1;
    inputs.encoderDpi = 720;
    inputs.xDpi = 720;
    inputs.xStartDots = 1000;
    inputs.terminalDots = 100000;
    inputs.printSpeedHz = 10000;
    inputs.scaledYDpi = 600;
}

JobRunRig::~JobRunRig()
{
    // Hanging senders leave their loop only on cancel, so joining first would never return.
    cancel = true;
    JoinBandSenders();
}

int JobRunRig::Count(const std::string& prefix) const
{
    return static_cast<int>(std::count_if(journal.begin(), journal.end(),
                                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

void JobRunRig::Sleep(int) { std::this_thread::yield(); }

void JobRunRig::WriteLog(int code, const std::string& text)
{
    journal.push_back("log " + std::to_string(code) + " " + text);
}

int32_t JobRunRig::SendPassCommand(int board, int32_t xdirection, int32_t fireframecount, int32_t, int32_t startpose,
                                   int32_t fireColumns, int32_t, int32_t ystep, int32_t ydirection, int32_t passIndex)
{
    commands.push_back({board, xdirection, fireframecount, startpose, fireColumns, ystep, ydirection, passIndex});
    // The command is recorded before it is counted, so a limit of 2 cancels on the second pass
    // command itself. Commands with 0xFFFFFF columns do not count.
    if (fireColumns != 0xFFFFFF && cancelAfterSentPasses >= 0 &&
        static_cast<int>(std::count_if(commands.begin(), commands.end(),
                                       [](const SentCommand& c) { return c.columns != 0xFFFFFF; })) >=
            cancelAfterSentPasses) {
        // Paused is set before cancel so that whoever sees the cancel also sees the pause that
        // FetchTimeCheck looks at next.
        paused = pauseBeforeCancel;
        cancel = true;
    }
    return 0;
}

double JobRunRig::Board0Status(const std::string& field)
{
    if (field == "BufferFlag")
        return bufferFlagNeverEmpty.load() ? 1.0 : bufferFlag.load();
    if (field == "ConnectStatus")
        return 1;
    if (field == "InitStatus")
        return 0;
    if (field == "Pose")
        return pose;
    return 0;
}

void JobRunRig::StartBandSenders(const std::vector<BandSendJob>& jobs, const std::vector<PRINTCMDINFO>&)
{
    senderJobs.push_back(jobs);
    // Without sendersHang the flag is cleared here on the caller's thread and no thread starts.
    // Indexes must stay below the 16 entries of busy_.
    for (size_t k = 0; k < jobs.size(); ++k) {
        if (!sendersHang) {
            busy_[k] = 0;
            continue;
        }
        senders_.emplace_back([this, k] {
            while (!cancel.load())
                std::this_thread::yield();
            busy_[k] = 0;
        });
    }
}

void JobRunRig::JoinBandSenders()
{
    for (auto& t : senders_)
        t.join();
    senders_.clear();
}

// As the window's fetch-time check takes a cancel.
PauseCheckResult JobRunRig::FetchTimeCheck()
{
    if (cancel.load()) {
        if (paused.load()) {
            cancelledWhilePaused = true;
            paused = false;
        }
        stopped = true;
        return PauseCheckResult::EndFetch;
    }
    return PauseCheckResult::Continue;
}

bool JobRunRig::InkStackPrompt()
{
    journal.push_back("ink stack prompt");
    return inkStackAnswer;
}

bool JobRunRig::MoveMotor(int motor, int pulses, int direction, int, int, double)
{
    journal.push_back("move " + std::to_string(motor) + " " + std::to_string(pulses) + " " + std::to_string(direction));
    return true;
}

void JobRunRig::SetPeripheralDriveValue(uint64_t value, int board)
{
    journal.push_back("drive " + std::to_string(value) + " " + std::to_string(board));
}

PatternStep JobRunRig::PatternPassStep(int index)
{
    // Noted before the lookup, so the index is on record even when at() throws.
    maxPatternIndex = std::max(maxPatternIndex, index);
    return patternSteps.at(static_cast<size_t>(index));
}
