// The main dialog's progress window of the parameter import.
#include "shell/CQuenloMFCDlg.h"

void CQuenloMFCDlg::OpenSaveSlotProgress(const std::u16string& caption, const std::u16string& message,
                                         const std::atomic<double>* progress)
{
    // The earlier window goes first, so its block and notice never outlive the new one.
    saveSlot_.reset();
    saveSlot_ = OpenProgress(0, caption, message, true);
    saveSlot_->SetProgressSource(progress);
}
