#pragma once
// Small records handed between the job list, the preview loader, the job routine and the history.
#include <cstdint>
#include <string>

class CQuenlo;

// A job for the preview loader thread.
struct PreviewRequest {
    std::string file_path;
    std::string name;
    CQuenlo* owner = nullptr;
    int last_of_batch = 0;
};

// Per-job statistics for the job routine and the history.
struct TaskStatistics {
    double area = 0;          // m²
    double print_length = 0;  // mm
    double area_height = 0;   // crop length of the job, mm
    double copies_y = 0;
    double copies_x = 0;
    std::string file_path;
};
