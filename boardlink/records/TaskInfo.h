#pragma once
// The job record of the job list and its derived measures.
#include "common/PrnHeader.h"

#include <cstdint>
#include <string>

struct TaskInfo {
    std::string file_path;         // full path of the PRN file; empty for RIP jobs
    std::string name;              // name shown in the job list
    PRN_HEADER header;             // plain copy of the job's header
    uint8_t area_print = 0;        // print only the crop rectangle
    double copies_x = 1.0;         // copies across; fractions allowed
    double copies_y = 1.0;         // copies along
    double area_x_mm = 0;          // crop rectangle
    double area_y_mm = 0;
    double area_width_mm = 0;
    double area_height_mm = 0;
    double space_x_mm = 0;         // gap between copies across
    double space_y_mm = 0;         // gap between copies along
    int32_t pass_setting = 0;      // pass choice 0..8; 8 is shown as 3 passes
    int32_t hot_folder_job = 0;    // 1 for a job from the hot folder
    int32_t run_option = 0;        // job mode; 2 and 3 are special to the job routine
    int32_t list_index = 0;        // position in the job list
    double feather = 0;            // per-job feather strength, percent
    uint8_t preview_requested = 0; // the preview loader was started
    const uint64_t* inkCounts = nullptr; // per-line drop counts, owned by the preview cache
    int32_t spare_int = 0;         // kept and saved with the job
    int32_t completed = 0;         // 1 once printed to the end
    uint64_t job_value = 0;        // kept, saved and shown with the job

    TaskInfo();

    // Printed extent of all copies in mm. With area print, a crop rectangle reaching past the
    // image is first cut back to the image edge, and the cut size is kept in the record.
    double GetPrintWidthMm();
    double GetPrintLengthMm();
};
