#pragma once
// Whole PRN jobs through the window's job routine on simulated boards in process: the window on
// n boards of a printer type, each ink channel on a nozzle row of its own, no RIP cache, and
// synthetic jobs started as the hot folder starts them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "QuenloFixture.h"
#include "mainwindow/QuenloStartJobs.h"
#include "platform/os/Folders.h"
#include "tests/printdata/SyntheticPrn.h"

namespace quenlotest {

class WholeJobRig : public QuenloTest {
protected:
    // The window's threads running and every link up; false when a board did not answer. Files
    // beside the program that change the set-up ("ffflag.txt", ...) are written before.
    bool StartJobWindow(int boards = 1, const std::string& printerType = "A_B_1H_1G")
    {
        WriteExeFile("board.txt", std::to_string(boards));
        WriteExeFile("printerdef.txt", printerType);
        StartBoards(boards, MainBoardImage(boards));
        window_ = MakeWindow();
        window_->StartWindowThreads();
        window_->StartSupervisionThreads();
        if (!WaitForLinks(*window_))
            return false;
        std::vector<std::string> changes;
        for (int i = 0; i < 16; ++i)
            window_->Store().SetParam("m_ink_sequence" + std::to_string(i), i % 4, changes);
        window_->Config().SetRipCacheJob(false);
        return platform::MakeDirs(Exe("hot"));
    }

    // 64 px at 360 dpi across, 600 dpi along.
    static synthprn::JobShape Shape(uint32_t rows, uint32_t width = 64)
    {
        synthprn::JobShape shape;
        shape.width = width;
        shape.height = rows;
        shape.xDpi = 360;
        shape.yDpi = 600;
        return shape;
    }

    // The job's file; with `channel` >= 0 only that channel's lines keep their ink.
    static std::vector<uint8_t> PrnFile(const synthprn::JobShape& shape, int channel = -1)
    {
        if (channel < 0)
            return synthprn::File(shape);
        std::vector<uint8_t> file = synthprn::HeaderBytes(shape);
        std::vector<uint8_t> rows = synthprn::Rows(shape, 0, shape.height);
        const size_t bpl = synthprn::BytesPerLine(shape);
        for (size_t line = 0; line < rows.size() / bpl; ++line)
            if (int(line % shape.channels) != channel)
                std::fill_n(rows.begin() + std::ptrdiff_t(line * bpl), bpl, uint8_t(0));
        file.insert(file.end(), rows.begin(), rows.end());
        return file;
    }

    // Writes the file into the hot folder and starts its job there.
    bool StartPrnJob(const std::string& name, const synthprn::JobShape& shape, const std::vector<uint8_t>& file,
                     double feather = 0)
    {
        const std::string path = Exe("hot/" + name + ".prn");
        if (!synthprn::WriteFile(path, file))
            return false;
        TaskInfo job;
        job.name = name;
        job.file_path = path;
        job.hot_folder_job = 1;
        job.copies_y = 1;
        job.feather = feather;
        job.header = synthprn::Header(shape);
        ::QuenloStartJobs services(*window_);
        return services.StartHotFolderJob(job);
    }
    bool StartPrnJob(const std::string& name, const synthprn::JobShape& shape, double feather = 0)
    {
        return StartPrnJob(name, shape, PrnFile(shape), feather);
    }

    // The print-job thread has run `starts` jobs and none runs now.
    bool JobEnds(int starts, double seconds = 60)
    {
        return Eventually([&] {
            return window_->PrintThreadStartCount() == starts && window_->State().printJobRunning.load() == 0;
        }, seconds);
    }

    // The raster's cells of each value 0..3 over all channels.
    static std::array<double, 4> RasterDots(const synthprn::JobShape& shape)
    {
        std::array<double, 4> dots{};
        for (uint64_t row = 0; row < shape.height; ++row)
            for (uint32_t c = 0; c < shape.channels; ++c)
                for (uint32_t x = 0; x < shape.width; ++x) ++dots[synthprn::Pixel(shape, row, c, x)];
        return dots;
    }
};

}  // namespace quenlotest
