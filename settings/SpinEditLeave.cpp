#include "settings/SpinEditLeave.h"

#include "platform/os/TextCodec.h"
#include "shell/MessageInfoNumbers.h"
#include "shell/NumEdit.h"

namespace settings {

void ReplaceOutOfRangeByMinimum(std::span<CNumEdit* const> edits) {
    for (CNumEdit* edit : edits) {
        if (edit == nullptr || edit->GetControl() == nullptr) continue;
        // Quietly: the operator sees the replaced value, not a box.
        const int verbose = edit->GetVerbose();
        edit->SetVerbose(0);
        const bool outOfRange = edit->IsValid() == 1;
        edit->SetVerbose(verbose);
        if (!outOfRange) continue;
        double minimum = 0;
        double maximum = 0;
        edit->GetRange(minimum, maximum);
        // Through the control, not SetValue: the edit stays changed by the operator, so OK writes it.
        edit->GetControl()->SetWindowText(platform::Utf8ToUtf16(shell::FormatDouble("%g", minimum)));
    }
}

}  // namespace settings
