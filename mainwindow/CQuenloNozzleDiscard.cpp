// The nozzle discard table for the job routine: the program gives the source (the settings
// folder's "NozzleDis.json"), which lies above this folder.
#include "mainwindow/CQuenlo.h"

void CQuenlo::SetNozzleDiscardSource(NozzleDiscardSource source)
{
    std::lock_guard<std::mutex> hold(nozzleDiscardLock_);
    nozzleDiscardSource_ = std::move(source);
}

std::map<std::string, std::vector<int>> CQuenlo::ReadNozzleDiscardTable(int headCount)
{
    NozzleDiscardSource source;
    {
        std::lock_guard<std::mutex> hold(nozzleDiscardLock_);
        source = nozzleDiscardSource_;
    }
    return source ? source(headCount) : std::map<std::string, std::vector<int>>();
}
