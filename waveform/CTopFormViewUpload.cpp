// The upload of the edited file to every board. The header fields are applied and the slots
// copied on the UI thread; the worker saves and downloads from the copy only, so the slots are
// never touched off the UI thread.
#include <cstdio>

#include "common/Folders.h"
#include "common/LangText.h"
#include "common/LogFile.h"
#include "common/Paths.h"
#include "platform/os/TextCodec.h"
#include "shell/COperationProgress.h"
#include "waveform/CTopFormView.h"
#include "waveform/WaveEditorMessages.h"

using namespace platform::ui;

void CTopFormView::OnSendToBoards() {
    // One upload at a time: the mouse stays blocked until the last one has ended.
    if (path_.empty() || mouseBlock_ != nullptr) return;
    uploadProgress_ = 0;
    if (VsdSelection() < 0) {
        Warn("请设置VSD!");
        return;
    }
    if (!ApplyHeaderFields()) return;
    WaitForUpload();
    progressWindow_ = std::make_unique<COperationProgress>(Loop(), 0, this);
    progressWindow_->SetProgressSource(&uploadProgress_);
    progressWindow_->SetOwnerWindow(parentDialog_);
    progressWindow_->Create(this);
    progressWindow_->SetTexts(platform::Utf8ToUtf16(PickLangString("波形升级中", "Update wave")),
                              platform::Utf8ToUtf16(PickLangString("波形升级完毕!", "Update wave successfully")));
    progressWindow_->ShowWindow(SW_SHOW);
    mouseBlock_ = std::make_unique<ScopedMouseBlock>(Loop());
    UploadJob job{CopyWaveSlots(), CurrentWaveSlot(), tableCount_, path_, title_, host_};
    upload_ = std::thread([this, job = std::move(job), life = std::weak_ptr<int>(life_)]() mutable {
        UploadThread(job);
        // Back on the UI thread: the mouse comes back and the main dialog checks the boards.
        Loop().Post([this, life] {
            if (life.expired()) return;  // the view has gone meanwhile
            mouseBlock_.reset();
            if (host_ != nullptr) host_->WaveUploadEnded();
        });
    });
}

void CTopFormView::UploadThread(UploadJob& job) {
    WaveSlotSet& slotCopy = job.slotCopy;
    const int currentSlot = job.currentSlot;
    if (job.host != nullptr && job.host->IsPrintingOrCleaning()) {
        Warn("打印机正在工作，禁止更新波形");
        return;
    }
    std::string digest;
    {
        std::lock_guard<std::recursive_mutex> guard(saveLock_);
        if (SaveWaveformSlots(slotCopy, job.path, true, job.tableCount, currentSlot).status != WaveFileStatus::Written) {
            Warn(kWaveReadOnlyText);
            return;
        }
        if (currentSlot >= 0 && slotCopy.headers[size_t(currentSlot)].size() >= 20) {
            char text[16];
            std::snprintf(text, sizeof text, "%04X%04X", unsigned(slotCopy.headers[size_t(currentSlot)][4] & 0xFFFF),
                          unsigned(slotCopy.headers[size_t(currentSlot)][5] & 0xFFFF));
            digest = text;
        }
        CreateFolder(GetExeDir() + "wave_history", false);
        const std::string copy = HistoryFolder() + GetTimestampSuffix() + "(" + digest + ")-" + job.title + ".wfm";
        SaveWaveformSlots(slotCopy, copy, true, job.tableCount, currentSlot);
    }
    if (job.host != nullptr) job.host->UpgradeWaveforms(job.path, &uploadProgress_);
}
