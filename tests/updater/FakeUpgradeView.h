/*
 * Takes the calls an upgrade makes on its dialog and keeps them for a test to check. Status texts
 * and boxes have lists of their own, while events holds both, with the button changes, in the
 * order they came. Calls and Reset lock the mutex, but the public lists are read without it, so
 * read them after the upgrade has ended.
 */
#pragma once
// Records what an upgrade procedure tells its dialog.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "waveform/WatUpgrade.h"

class FakeUpgradeView : public WatUpgradeView {
public:
    void SetStatusText(const std::string& text) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        statuses.push_back(text);
        events.push_back("status:" + text);
    }
    // Progress written through this pointer takes no lock and leaves no event.
    double* ProgressValue() override { return &progress; }
    void EnableStartButton(bool enable) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        events.push_back(enable ? "enable" : "disable");
    }
    void RestoreCursor() override {}
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        boxes.emplace_back(caption, text);
        events.push_back("box:" + text);
    }

    void Reset()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        statuses.clear();
        boxes.clear();
        events.clear();
        progress = 0;
    }

    std::vector<std::string> statuses;
    std::vector<std::pair<std::string, std::string>> boxes;  // caption, text
    std::vector<std::string> events;
    alignas(8) double progress = 0;

private:
    std::mutex mutex_;
};
