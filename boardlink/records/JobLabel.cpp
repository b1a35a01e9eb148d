/*
 * Builds a job's label text from the '$'-separated switch entries, draws it on the canvas and
 * attaches the resulting planes to the label image. PrepareJobLabel reads the switch file anew on
 * each call, and its early returns decide how much of the caption and label changes.
 */
#include "boardlink/records/JobLabel.h"

#include "boardlink/records/BandBitmap.h"
#include "common/FileIO.h"
#include "common/LeadingNumber.h"
#include "common/LogFile.h"
#include "common/Split.h"
#include "common/SwitchFile.h"
#include "common/TextConvert.h"

namespace {

bool On(const std::vector<std::string>& entries, size_t n)
{
    // A missing entry counts as off, so short lists need no check by the caller.
    return n < entries.size() && LeadingInt(entries[n]) != 0;
}

} // namespace

std::string BuildJobLabelText(const std::vector<std::string>& entries, const TaskInfo* job,
                              const std::string& printDirectionText, const std::string& timeStamp)
{
    std::string text;
    if (!On(entries, 0))
        return text;
    const std::string gap = "   ";
    if (On(entries, 1) && job)
        text += job->file_path + gap;
    if (On(entries, 2) && job)
        text += std::to_string(job->header.xDpi) + "X" + std::to_string(job->header.yDpi) + "dpi" + gap;
    if (On(entries, 3))
        text += printDirectionText + gap;
    if (On(entries, 4))
        text += timeStamp + gap;
    // Both gaps are added even when the free texts are empty or missing.
    if (On(entries, 5))
        text += (entries.size() > 6 ? entries[6] : "") + gap + (entries.size() > 7 ? entries[7] : "") + gap;
    if (entries.size() > 8)
        text += entries[8];
    return text;
}

void PrepareJobLabel(CDrawCanvas& canvas, PrnImage& label, const JobLabelRequest& request)
{
    if (request.patternJob) {
        label.present = 0;
        return;
    }
    const std::vector<std::string> entries = SplitLine(ReadTextFile(SystemConfigFilePath()), '$');
    // Entry 10 is read below, so at least 11 entries are needed.
    if (entries.size() <= 10)
        return;
    const std::string text =
        BuildJobLabelText(entries, request.job, request.printDirectionText, GetTimestampSuffix());
    // The caption is set before the job check, so it is refreshed without a job, and before
    // rendering, because Resize stamps it on the new bitmap. An empty text makes CreateBitmap
    // stamp the time instead.
    canvas.SetCaption(text);
    if (text.empty() || !request.job)
        return;
    canvas.RenderLabelText(AnsiToWide(text), int(request.job->header.xDpi), request.yResolution);
    if (!canvas.m_bitmap)
        return; // a resolution of 0 leaves no picture to print
    AttachPrnBuffer(label, RenderPatternToPlanes(*canvas.m_bitmap, 360, 1200));
    label.mirror = LeadingInt(entries[10]) == 1 ? 1 : 0;
}
