#pragma once
// The segment dialog (62819): start and end voltage in volts and the length in microseconds of
// one segment, written back into the caller's three values on OK.
#include "platform/ui/Dialog.h"
#include "platform/ui/Prompts.h"

class CdlgSetWave : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 62819;
    enum : int { IDC_START = 10021, IDC_END = 1003, IDC_LENGTH = 1006 };

    // The three values stay the caller's; `prompts` shows the limit warnings.
    CdlgSetWave(platform::ui::UiLoop& loop, double* start, double* end, double* lengthUs,
                platform::ui::UiPrompts* prompts = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

private:
    double ReadNumber(int id) const;

    double* start_;
    double* end_;
    double* length_;
    platform::ui::UiPrompts* prompts_;
};
