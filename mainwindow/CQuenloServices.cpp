// The message display forwards and the serialised link-lost test.
#include "mainwindow/CQuenlo.h"

// Passes messages straight to display_, moving the strings where they came by value, and runs the
// link-lost test under linkLostLock_ so that callers take turns.
void CQuenlo::ShowMessage(const std::string& chinese, const std::string& english, int board, bool onThread)
{
    display_.ShowMessage(chinese, english, board, onThread);
}

void CQuenlo::ShowMessageNow(std::string chinese, std::string english, int board)
{
    display_.ShowMessageNow(std::move(chinese), std::move(english), board);
}

bool CQuenlo::IsLinkLost()
{
    std::lock_guard<std::mutex> hold(linkLostLock_);
    return links_.IsLinkLost();
}
