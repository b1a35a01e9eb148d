/*
 * Runs the real editor window against a fake main program, without a screen. Files reach the
 * window through scripted dialog answers, and what it asks of the main program is recorded in
 * FakeEditorHost for the test to check. An upload can be held inside the host while the test looks
 * at the window. The fixture owns the loop, prompts, host and frame, and the frame keeps pointers
 * to the others.
 */
#pragma once
// The editor's window on a headless UI loop with scripted prompts and a stand-in main program.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/ScriptedPrompts.h"
#include "tests/waveform/WaveEditorFixture.h"
#include "waveform/CWaveSetMain.h"

// Queries return whatever the test has set in the public fields, and calls that act are counted or
// recorded.
class FakeEditorHost : public WaveEditorHost {
public:
    int HeadCount() override { return heads; }
    std::vector<int32_t> DataSocketOrder() override { return order; }
    bool CanUpgradeWaveforms() override { return canUpgrade; }
    bool IsPrintingOrCleaning() override { return busy; }
    void SetLoadedWaveFile(const std::string& path) override { loadedFile = path; }
    void PrintNozzleCheck() override { ++nozzleChecks; }
    std::vector<Waveform> EditableWaveTables() override { return boardTables; }
    bool UpgradeWaveforms(const std::string& path, std::atomic<double>* progress) override {
        // The flag is set before the wait, so a test can wait for it, look at the window during
        // the upload and then clear the hold flag. While that flag stays set, this call does not
        // return.
        inside = true;
        while (hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The lock is taken after the wait, so a held upload does not block a test that reads the
        // recorded values.
        std::lock_guard<std::mutex> guard(lock);
        upgradedPath = path;
        upgradedBytes = wave_editor_test::ReadAll(path);
        upgradeThread = std::this_thread::get_id();
        *progress = 1.0;
        return true;
    }
    void WaveUploadEnded() override { ++uploadsEnded; }

    int heads = 1;
    std::vector<int32_t> order;
    bool canUpgrade = true;
    std::atomic<bool> busy{false};
    std::string loadedFile;
    int nozzleChecks = 0;
    std::vector<Waveform> boardTables;
    // Guards the path, the bytes and the thread ID below, which the upload writes.
    std::mutex lock;
    std::string upgradedPath;
    std::string upgradedBytes;
    std::thread::id upgradeThread;
    std::atomic<int> uploadsEnded{0};
    std::atomic<bool> hold{false};    // keeps the download going until cleared
    std::atomic<bool> inside{false};  // the download has started
};

class WaveEditorFrameTest : public WaveEditorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Both forms belong to the frame and can be used only between a successful SetUp and TearDown.
    CTopFormView& Top() { return frame_->Top(); }
    CBottomFormView& Curve() { return frame_->Curve(); }
    // Opens a file through the open button's dialog.
    void OpenFile(const std::string& path);
    // Writes the fixture ".wfm" (one table: 100 -> 500 -> 100 codes, marker 16) and opens it.
    std::string OpenFixture(const std::string& name = "wave.wfm");
    std::string Text(int id) { return platform::Utf16ToUtf8(Top().GetDlgItemText(id)); }
    bool Enabled(int id) { return Top().GetDlgItem(id)->IsWindowEnabled(); }
    std::vector<std::string> Boxes() const;
    // Snapshot files in "wave_temp".
    int SnapshotFiles() const;

    // Members are destroyed from last to first, so the frame goes before the host, prompts and
    // loop it points to, even if TearDown has not reset it.
    platform::ui::PlainUiLoop loop_;
    platform::ui::ScriptedPrompts script_;
    std::unique_ptr<platform::ui::UiPrompts> prompts_;
    FakeEditorHost host_;
    std::unique_ptr<CWaveSetMain> frame_;
    std::unique_ptr<platform::ui::DialogInput> input_;
};
