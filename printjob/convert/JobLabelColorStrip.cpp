/*
 * Keeps a printed-length label current while a job runs. A worker thread polls about once a
 * millisecond for a requested period that differs from the ready one, then builds the text from
 * the row count, draws it, converts it and publishes the period. Job set-up, redraw and buffer
 * copy share one mutex, while the row counter, the periods and the stop flag are read without it.
 */
#include "printjob/convert/JobLabelColorStrip.h"

#include "boardlink/store/CParamStore.h"
#include "common/FileIO.h"
#include "common/NumberText.h"
#include "common/Paths.h"
#include "common/TextConvert.h"
#include "printjob/convert/BitmapToPrn.h"
#include "printjob/convert/JobLabelDrawing.h"
#include "printjob/convert/PrnConvertMath.h"

#include <chrono>

StoreColorStripSettings::StoreColorStripSettings(CParamStore& store) : store_(store)
{
    if (store_.HasColorStripText())
        text_ = ReadTextFile(GetExeDir() + "marknew.txt");
}

bool StoreColorStripSettings::ShowLength() { return store_.GetColorStripLength(); }

std::string StoreColorStripSettings::Text() { return store_.HasColorStripText() ? text_ : std::string(); }

double StoreColorStripSettings::XPrintResolution() { return store_.GetXPrintResolution(); }

namespace {

int64_t RowsPerInterval(double intervalMm, int yResolution)
{
    // The fraction of a row is dropped: 1000 mm at 1200 dpi is 47244.09, so 47244 rows.
    return TruncToInt64(intervalMm / 25.4 * yResolution);
}

} // namespace

std::string ColorStripLabelText(uint32_t rows, double intervalMm, int yResolution, bool showLength,
                                const std::string& text)
{
    std::string label;
    if (showLength) {
        const int64_t d = RowsPerInterval(intervalMm, yResolution);
        // Only whole intervals count, and d = 0 must not reach the division. At 1200 dpi and 1000
        // mm, 100000 rows hold 2 intervals, which gives "2m".
        const int64_t labels = d > 0 ? int64_t(rows) / d : 0;
        label = DoubleToString(double(labels) * intervalMm / 1000) + "m";
    }
    return label + text;
}

ColorStripLabel::ColorStripLabel(ColorStripLabelSettings& settings) : settings_(settings)
{
    // Started in the body, when every member the thread uses has been initialised.
    thread_ = std::thread(&ColorStripLabel::ThreadMain, this);
}

ColorStripLabel::~ColorStripLabel() { Stop(); }

void ColorStripLabel::Stop()
{
    stop_ = true;
    // A second call, such as the destructor's after an explicit Stop, finds nothing to join.
    if (thread_.joinable())
        thread_.join();
}

void ColorStripLabel::PrepareForJob(int yResolution, int labelWidthDots)
{
    std::lock_guard<std::mutex> lock(lock_);
    yResolution_ = yResolution;
    labelWidth_ = labelWidthDots;
    rows_ = 0;
    nextRow_ = 0;
    // Equal periods leave the thread idle until the engine asks for another one.
    label_.requestedPeriod = 0;
    label_.readyPeriod = 0;
    DrawLocked("          ");
}

std::vector<uint8_t> ColorStripLabel::BufferCopy()
{
    std::lock_guard<std::mutex> lock(lock_);
    return image_.buffer;
}

void ColorStripLabel::DrawLocked(const std::string& text)
{
    DrawLabelText(canvas_, AnsiToWide(text), settings_.XPrintResolution(), yResolution_.load(), labelWidth_.load());
    // Without a picture or a usable buffer, the label record's fields stay as they were.
    if (!canvas_.m_bitmap || !AttachPrnBuffer(image_, BitmapToPrnBuffer(*canvas_.m_bitmap, 360, 1200)))
        return;
    label_.bytesPerLine = image_.bytesPerLine;
    label_.width = image_.width;
    label_.height = image_.height;
    label_.mirror = image_.mirror;
    label_.data = image_.data;
    label_.enabled = image_.present;
}

void ColorStripLabel::ThreadMain()
{
    while (!stop_.load()) {
        // Kept in a local, so a request that arrives during the drawing still differs from the
        // ready period and gets its own pass.
        const int32_t asked = label_.requestedPeriod.load();
        if (asked != label_.readyPeriod.load()) {
            std::lock_guard<std::mutex> lock(lock_);
            const int yResolution = yResolution_.load();
            const std::string text = ColorStripLabelText(uint32_t(rows_.load()), kIntervalMm, yResolution,
                                                         settings_.ShowLength(), settings_.Text());
            // With no text the earlier label stays, but the period is still marked ready below, or
            // the engine would go on waiting.
            if (!text.empty())
                DrawLocked(text);
            nextRow_ += RowsPerInterval(kIntervalMm, yResolution);
            // Published last: the engine reads the label once it sees its period ready.
            label_.readyPeriod = asked;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
