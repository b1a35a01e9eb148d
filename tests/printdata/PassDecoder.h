#pragma once
// Runs a pass processor on a synthetic PRN file and decodes its pass blocks back to the raster:
// band frames -> head data (the send order undone) -> nozzle rows of each channel (located by
// composing coded rows through a second compositor of the same layout) -> paper rows.
#include "printdata/BandComposite.h"
#include "printdata/BandFrame.h"
#include "printdata/BandReader.h"
#include "printdata/BlockQueue.h"
#include "printdata/HeadLayout.h"
#include "printdata/PassProcessor.h"
#include "printdata/PrnJobParams.h"

#include "EngineJobFixture.h"

#include <cstring>
#include <functional>
#include <map>
#include <thread>

struct DecodedJob {
    std::vector<CopiedBlock> blocks;
    // Per composite row: (channel, nozzle row within the channel's pass rows), or channel -1.
    std::vector<std::pair<int, int>> rowSource;
    int compositeRows = 0, compositeWidth = 0, xOffsetBytes = 0;
    int step = 0, buffers = 0, usableRows = 0;
};

struct PassDecoder : EngineJobFixture {
    // Heads one above the other along the media, 800 nozzle rows apart.
    explicit PassDecoder(int heads = 1) : EngineJobFixture(heads)
    {
        for (int i = 0; i < heads; ++i)
            h.offsets[size_t(i)] = 800 * i;
    }

    // Builds the parts of a job on the synthetic file; false when one cannot be built.
    bool Build()
    {
        path = dir.File("job.prn");
        if (!synthprn::WriteFile(path, synthprn::File(shape)))
            return false;
        job.prnPath = path.c_str();
        h.Bind();
        h.s.programFolder = engine.programFolder;
        h.s.nFlat = job.nFlat;
        layout = HeadLayout::Create(h.s);
        if (!layout)
            return false;
        reader = BandReader::Create(job, engine.xFactor, 600, nullptr);
        if (!reader)
            return false;
        processor = PassProcessor::Create(engine, *layout, *reader, queue, job);
        return processor != nullptr;
    }

    // Runs the job on this thread's pass processor; false when a part cannot be built.
    // afterTake runs on the consumer's thread after each block is taken, as the pass loop's work.
    bool Run(DecodedJob& out, const std::function<void(size_t)>& afterTake = {})
    {
        if (!Build())
            return false;
        job.stopFlag = 0;
        std::atomic<bool> done{false};
        std::thread t([&] {
            reader->ReadLoop(*processor, nullptr, nullptr);
            done = true;
        });
        for (;;) {
            if (PassBlockHeader* b = queue.Pop()) {
                out.blocks.push_back(CopyBlock(*b));
                if (afterTake)
                    afterTake(out.blocks.size() - 1);
            } else if (done.load() && queue.Count() == 0) {
                break;
            } else {
                std::this_thread::yield();
            }
        }
        t.join();
        out.compositeRows = processor->Composite().CompositeRows();
        out.compositeWidth = processor->Composite().CompositeWidth();
        out.step = processor->Step();
        out.buffers = processor->BuffersPerChannel();
        out.usableRows = processor->Geometry().usableRows;
        Calibrate(*layout, *processor, out);
        return true;
    }

    std::unique_ptr<HeadLayout> layout;
    std::unique_ptr<BandReader> reader;
    BlockQueue queue;
    std::unique_ptr<PassProcessor> processor;

    // Composes rows carrying the code (channel, row) + 1 in their first two bytes and finds where
    // each lands.
    void Calibrate(const HeadLayout& layout, const PassProcessor& p, DecodedJob& out)
    {
        const int rowBytes = p.RowBytes(), S = p.BuffersPerChannel(), step = p.Step();
        BandComposite comp(layout, p.RowWidth(), p.Geometry().usableRows, 0,
                           (p.ImageWidth() * 2 + 31) / 32 * 4, 0, 2, 2);
        std::vector<uint8_t> stream(std::max(comp.StreamBytes(), size_t(1)));
        comp.SetColumnStream(stream.data(), stream.size());
        comp.SetPass(p.RowWidth(), 1, p.Geometry().usableRows);
        comp.TakePassBlock();
        const int channels = layout.GetChannels();
        std::vector<std::vector<uint8_t>> data(static_cast<size_t>(channels));
        for (int k = 0; k < channels; ++k) {
            data[size_t(k)].assign(size_t(S) * step * rowBytes, 0);
            std::vector<uint8_t*> buffers;
            for (int l = 0; l < S; ++l)
                buffers.push_back(data[size_t(k)].data() + size_t(l) * step * rowBytes);
            for (int n = 0; n < S * step; ++n) {
                const int code = k * S * step + n + 1;
                data[size_t(k)][size_t(n) * rowBytes] = uint8_t(code & 0xFF);
                data[size_t(k)][size_t(n) * rowBytes + 1] = uint8_t(code >> 8);
            }
            comp.Compose(k, buffers.data(), step, step * S - 1);
        }
        const int Rc = comp.CompositeRows(), rb = comp.CompositeRowBytes();
        out.rowSource.assign(size_t(Rc), {-1, -1});
        out.xOffsetBytes = -1;
        for (int c = 0; c < Rc; ++c) {
            const uint8_t* row = comp.HeadData() + size_t(c) * rb;
            for (int b = 0; b + 1 < rb; ++b) {
                const int code = row[b] | row[b + 1] << 8;
                if (!code || code > channels * S * step)
                    continue;
                if (out.xOffsetBytes < 0)
                    out.xOffsetBytes = b;
                if (b != out.xOffsetBytes)
                    continue;
                out.rowSource[size_t(c)] = {(code - 1) / (S * step), (code - 1) % (S * step)};
                break;
            }
        }
    }

    // The head data of one block rebuilt from its frames (one board, heads routed in order).
    static std::vector<uint8_t> HeadData(const CopiedBlock& block, const BandFrameSettings& f, int W, int Rc)
    {
        const int H = f.routingLength;
        const size_t columnBytes = size_t(Rc) * 2 / 8;
        std::vector<uint8_t> composite(size_t(W / 4) * size_t(Rc), 0);
        const PassBlockHeader& header = block.header;
        if (header.blank)
            return composite;
        const int heads = f.boardHeads[0];
        for (int c = header.firstColumn; c <= header.lastColumn; ++c) {
            std::vector<uint8_t> column(columnBytes, 0);
            for (int s = 0; s < 200; ++s)
                for (int hd = 0; hd < H; ++hd) {
                    const uint32_t entry = f.routingTable[f.routingMap[size_t(f.routingStart + hd)]];
                    const int slot = BandFrameSettings::RouteSlot(entry);
                    const int j = s * heads + slot;
                    const uint8_t* rec = block.frames.data()
                                         + (size_t(c) * heads + size_t(j / 201)) * BandFrame::kRecordBytes;
                    std::memcpy(&column[(size_t(s) * H + size_t(hd)) * 4], rec + 40 + (j % 201) * 4, 4);
                }
            const int pixel = header.direction ? c : W - 1 - c;
            for (int b = 0; b < 2; ++b)
                for (int g = 0; g < Rc / 8; ++g)
                    for (int r = 0; r < 8; ++r)
                        if (column[size_t(b) * size_t(Rc / 8) + size_t(g)] & (0x80 >> r)) {
                            const int bit = 2 * pixel + b;
                            composite[size_t(8 * g + r) * size_t(W / 4) + size_t(bit / 8)] |=
                                uint8_t(0x80 >> (bit % 8));
                        }
        }
        return composite;
    }
};
