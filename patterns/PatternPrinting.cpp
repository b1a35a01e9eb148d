#include "patterns/PatternPrinting.h"

#include "mainwindow/CQuenlo.h"
#include "patterns/CalibrationPatternRequests.h"
#include "patterns/CalibrationPatternRequests2.h"
#include "shell/MainDialogRequests.h"

PatternPrinting::PatternPrinting(CQuenlo& window, MainDialogRequests& requests)
    : window_(window), requests_(requests), printer_(window), gate_(window, printer_)
{
    requests_.SetPatternGate([this](bool skipCheck, const std::function<void()>& start) {
        return gate_.Run(skipCheck, start);
    });
    const auto through = [this](std::function<void()> PatternPrinting::*draw, const char* name) {
        return [this, draw, name] {
            std::function<void()> d;
            {
                std::lock_guard<std::mutex> hold(drawingLock_);
                d = this->*draw;
            }
            if (!d) {
                window_.WriteLogText(std::string(name) + ": no drawing yet");
                return;
            }
            gate_.Run(false, d);
        };
    };
    window_.SetPatternStarts({through(&PatternPrinting::nozzleCheck_, "StartNozzleCheckPrint"),
                              through(&PatternPrinting::stepExactSeries_, "StartStepExactSeriesPrint")});
    RegisterCalibrationPatterns(window_, requests_, *this);
    RegisterCalibrationPatterns2(window_, requests_, *this);
}

PatternPrinting::~PatternPrinting()
{
    // Waits for a start that a window thread (the hot folder) has under way: none reaches the
    // gate after this.
    window_.SetPatternStarts({});
    requests_.SetPatternGate(nullptr);
    // A drawing may still start a band worker or the thread: it ends before they are stopped.
    gate_.WaitDrawn();
    StopCalibrationPatterns2(*this);
}

void PatternPrinting::SetNozzleCheckDrawing(std::function<void()> draw)
{
    std::lock_guard<std::mutex> hold(drawingLock_);
    nozzleCheck_ = std::move(draw);
}

void PatternPrinting::SetStepExactSeriesDrawing(std::function<void()> draw)
{
    std::lock_guard<std::mutex> hold(drawingLock_);
    stepExactSeries_ = std::move(draw);
}
