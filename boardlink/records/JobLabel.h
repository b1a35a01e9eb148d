#pragma once
// The job label printed beside a job: a line of text built from the label switches of the switch
// file (temp/config of the data root), rendered on the canvas and converted into print data.
#include "boardlink/records/CDrawCanvas.h"
#include "boardlink/records/PrnImage.h"
#include "boardlink/records/TaskInfo.h"

#include <string>
#include <vector>

// The label text of the switch entries (entry 0 on: path and resolution of the job when given,
// the print direction text, the time stamp, the free texts 6 and 7, and always entry 8).
std::string BuildJobLabelText(const std::vector<std::string>& entries, const TaskInfo* job,
                              const std::string& printDirectionText, const std::string& timeStamp);

struct JobLabelRequest {
    bool patternJob = false;         // patterns get no label
    const TaskInfo* job = nullptr;   // the current job; null: refresh the caption only
    int yResolution = 0;             // dpi
    std::string printDirectionText;  // current text of "m_print_direction"
};

// Builds the label text and stores it as the canvas caption; with a job and a text, renders it
// (x resolution of the job, the given y resolution), converts it at 360 x 1200 dpi into `label`
// and sets its mirror flag from entry 10. A switch list of 10 or fewer entries changes nothing;
// a pattern job clears the label's present flag.
void PrepareJobLabel(CDrawCanvas& canvas, PrnImage& label, const JobLabelRequest& request);
