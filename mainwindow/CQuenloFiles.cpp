// Folders and small files of the main window's construction.
#include <string>

#include "common/FileIO.h"
#include "common/Folders.h"
#include "common/LeadingNumber.h"
#include "common/Paths.h"
#include "mainwindow/CQuenlo.h"
#include "platform/os/Folders.h"

namespace {

constexpr const char kExeNameFile[] = "exe_name.txt";
constexpr const char kOverlapCountFile[] = "OVERLAPCALIBRATIONCOUNT.txt";
constexpr int kDefaultOverlapCount = 30;
constexpr int kMaxOverlapCount = 200;

}  // namespace

void CQuenlo::MakeFolders()
{
    // temp/Voltage/ under the data root (the data root itself may be new on this machine).
    platform::MakeDirs(GetSystemDrive() + "temp/Voltage");
    programFolder_ = GetExeDir();
    CreateFolder(programFolder_ + "wave_temp", false);
    tempRipFilePath_ = programFolder_ + "temp/tem.rip";
}

void CQuenlo::WriteExeNameFile()
{
    const std::string name = GetExeFileName();
    WriteTextFile(GetExeDir() + kExeNameFile, name.data(), int32_t(name.size()));
}

void CQuenlo::ReadOverlapCalibrationCount()
{
    // A count below 1 would leave the overlap patterns without steps: it takes the default too.
    int count = LeadingInt(ReadTextFile(GetExeDir() + kOverlapCountFile));
    if (count < 1 || count > kMaxOverlapCount) count = kDefaultOverlapCount;
    canvas_.m_overlapCount = count;
}
