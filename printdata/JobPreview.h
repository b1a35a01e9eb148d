#pragma once
// Job previews: nine pictures rendered from a PRN file (the colour composite, one each for Y, M,
// C and K, one grey picture each for channels 4 to 7) saved as JPEG in the "preview" folder beside
// the program, and the ink-drop file with the running drop counts line by line.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int kPreviewImages = 9;
constexpr int kPreviewMaxSide = 2000;

// 0 when the pictures and the ink-drop file were written, or when the file is not a PRN file;
// -1 when it cannot be opened or the preview size comes out 0.
int32_t MakeJobPreview(const std::string& prnPath, const std::string& jobName, int32_t baseResolution,
                       int32_t pointType, const std::vector<int>& colourOrder);

// The folder the previews go to ("preview/" beside the program).
std::string PreviewFolder();
// Picture i of a job: folder + job name + i + ".jpg".
std::string PreviewImagePath(const std::string& folder, const std::string& jobName, int image);
// Ink-drop file of a job: the job name's own ".prn" or ".prt" ending becomes ".bin"; other names
// get ".jpg" appended, as they always have.
std::string InkDropFilePath(const std::string& folder, const std::string& jobName);

struct PreviewRender {
    int outWidth = 0, outHeight = 0;
    int channels = 0, bitsPerPixel = 2;
    double xStep = 1, yStep = 1;
    uint32_t bytesPerLine = 0;
    uint64_t dataOffset = 0;
    uint32_t headerTag = 0;     // first word of the header
    int linesPerSample = 1;
    int pointType = 0;
    std::vector<int> colourOrder;
};

// pixels[i]: picture i as rows of outWidth 24-bit pixels (blue, green, red), rowPitch bytes apart.
// 1, or 0 without pixel buffers. A short read ends the rendering; what was rendered stays.
int RenderPreviewImages(std::FILE* file, uint8_t* const* pixels, size_t rowPitch, const PreviewRender& r);

// Coverage 0.0 .. 1.0 of one byte's four 2-bit pixels under a point type.
double ByteCoverage(uint8_t byte, int pointType);

constexpr size_t kInkDropRecordBytes = 32;

// One 32-byte record per header line: running big, middle and small counts over all channels
// (64-bit little-endian) and 8 zero bytes. No line is read when the raster is larger than
// cacheBytes; the records of lines not read, and of lines the file does not hold (yet), are zero.
bool WriteInkDropFile(std::FILE* file, uint64_t dataOffset, uint32_t bytesPerLine, uint32_t channels,
                      uint32_t height, const std::string& outputPath, uint64_t cacheBytes);
