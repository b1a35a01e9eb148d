// Starting jobs from outside: the RIP receive server and the hot folder's search.
#include "mainwindow/CQuenlo.h"
#include "operations/intake/HotFolder.h"
#include "operations/intake/RipReceiveServer.h"

// Starts and stops the RIP receive server and looks for a hot folder job under the program folder.
// The server is made on the first start and kept after a stop for the next one; ripServerLock_
// keeps starts and stops from overlapping.
bool CQuenlo::StartRipReceiveServer()
{
    std::lock_guard<std::mutex> hold(ripServerLock_);
    if (!ripServer_) {
        RipReceiveServer::Options options;
        options.log = [this](const std::string& text) { WriteLogText(text); };
        ripServer_ = std::make_unique<RipReceiveServer>(ripQueue_, std::move(options));
    }
    return ripServer_->Start();
}

void CQuenlo::StopRipReceiveServer()
{
    std::lock_guard<std::mutex> hold(ripServerLock_);
    if (ripServer_)
        ripServer_->Stop();
}

std::string CQuenlo::FindHotFolderJob() const { return ::FindHotFolderJob(programFolder_); }
