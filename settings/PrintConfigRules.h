#pragma once
// The rules of the per-job print settings: the pass list's first entry, the printer type's colour
// count, the usable area of a job, the area clamps and the ink estimate.
#include <cstdint>
#include <string>

#include "boardlink/records/TaskInfo.h"

// Whether the printer-type entry of "printerdef.txt" names a 6- or 8-colour model.
bool PrinterTypeHas6C(const std::string& typeEntry);
bool PrinterTypeHas8C(const std::string& typeEntry);
// 8 with "8C", else 6 with "6C", else 4.
int PrinterTypeColourCount(const std::string& typeEntry);

// The smallest pass count the job's resolution allows (at least 1). A resolution or group count
// of 0 gives 1 rather than a division by zero.
int SmallestPassCount(uint32_t xDpi, uint32_t yDpi, double printResolutionDpi, int groupCount,
                      const std::string& typeEntry);
// "P Pass;P+1 Pass;..." with eight entries, for FillComboFromList.
std::string PassListText(int smallestPass);

// The usable width / length of the job: the image, or the area cut to the image (the cut is kept
// in the record).
double GetAreaWidthMm(TaskInfo& task);
double GetAreaLengthMm(TaskInfo& task);

// An origin past the image goes to 0 and a size reaching past it is cut (strict comparisons).
void ClampAreaToImage(TaskInfo& task);
// The area rule of OK: an origin at or past the image edge goes to 0, sizes are cut, and an image
// longer than 10000 mm is always printed over its full width.
void ApplyAreaOnOk(TaskInfo& task);

// Copies along (across) that make the printed length (width) `metres`, given the gap and the
// usable length (width) in mm.
double CopiesForExtent(double metres, double gapMm, double usableMm);

// Millilitres of ink for the job from its drop-count file (big-drop factor `bigDrop`); 0 when the
// file is missing, has the wrong size, or the rows asked for lie outside it.
double EstimateInkConsumption(TaskInfo& task, double bigDrop);
