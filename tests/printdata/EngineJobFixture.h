#pragma once
// Runs whole engine jobs with the real pass processor: a synthetic PRN file in, every pass block
// out (copied, since the engine reuses its two block buffers).
#include "printdata/PassBlock.h"
#include "printdata/PassProcessor.h"
#include "printdata/PrnEngine.h"
#include "printdata/PrnJobParams.h"

#include "Prn3Fixtures.h"
#include "SyntheticPrn.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

// Every head of the test layouts receives frames: dataBytes / 800 records of 848 bytes.
inline size_t FrameAreaBytes(const PassBlockHeader& h) { return size_t(h.dataBytes) / 800 * 848; }

struct CopiedBlock {
    PassBlockHeader header{};
    std::vector<uint8_t> frames;  // the band frame records after the header
};

inline CopiedBlock CopyBlock(const PassBlockHeader& b)
{
    CopiedBlock c;
    c.header = b;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(&b) + kPassBlockHeaderBytes;
    c.frames.assign(data, data + FrameAreaBytes(b));
    return c;
}

// Copies the job's blocks up to its last pass, then closes it. The idle limit (1 ms polls without a
// block) only keeps a broken job from hanging the test.
inline void DrainAndClose(PrnEngineJob& handle, std::vector<CopiedBlock>& blocks, int idleLimit)
{
    for (int idle = 0; idle < idleLimit;) {
        if (PassBlockHeader* b = handle.NextBlock()) {
            blocks.push_back(CopyBlock(*b));
            idle = 0;
            if (b->passIndex == b->passTotal - 1)
                break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++idle;
        }
    }
    testing::internal::CaptureStdout();
    handle.Close();
    testing::internal::GetCapturedStdout();
}

struct EngineJobFixture {
    explicit EngineJobFixture(int heads = 1, int groupSize = 1) : h(heads, groupSize)
    {
        h.OneBoard();
        engine.passCount = 1;
        engine.passScale = 1;
        engine.filterScale = 1;
        engine.xFactor = 1;
        engine.directionWord = 1;
        engine.programFolder = "";
        engine.inkCounter = inkCounts;
        job.copiesX = job.copiesY = 1;
        job.headCount = static_cast<uint32_t>(heads);
        job.yDpiRatio = 1;
        job.threadCount = 2;
        shape.width = 64;
        shape.height = 40;
        previous = SetPassProcessorFactory(CreatePassProcessor);
    }
    ~EngineJobFixture() { SetPassProcessorFactory(previous); }

    // Runs the job to its end; false when Open fails.
    bool Run(std::vector<CopiedBlock>& blocks)
    {
        path = dir.File("job.prn");
        if (!synthprn::WriteFile(path, synthprn::File(shape)))
            return false;
        job.prnPath = path.c_str();
        h.Bind();
        auto handle = engine.Open(job, h.s);
        if (!handle)
            return false;
        handle->Start();
        DrainAndClose(*handle, blocks, 5000);
        return true;
    }

    Prn3Heads h;
    PrnEngine engine;
    PrnJobParams job;
    synthprn::JobShape shape;
    TempDir dir;
    std::string path;
    uint64_t inkCounts[12] = {};
    PassProcessorFactory previous;
};
