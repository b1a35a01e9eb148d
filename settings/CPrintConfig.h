#pragma once
// The per-job print settings dialog: copies, gaps, printed length and width, print area, pass and
// feather of one job, with its ink estimate. It shows the live job, keeps the snapshot (the
// main dialog's copy, shown in the job information panel) in step with every edit, and writes
// the live job only on OK.
//
// The area picker (request 1154) hands its area to the snapshot; message 1155 then shows that
// area here, so Cancel leaves the live job as it was.
#include <array>
#include <cstdint>
#include <string>

#include "boardlink/records/TaskInfo.h"
#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

class CPrintConfig : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 151;
    static constexpr uint32_t kAreaPicked = platform::ui::WM_USER + 131;  // 1155
    enum : int {
        IDC_COPY_X = 1048, IDC_COPY_Y = 1052, IDC_SPACE_X = 1050, IDC_SPACE_Y = 1054,
        IDC_LENGTH = 1070, IDC_WIDTH = 3072, IDC_FEATHER = 1064,
        IDC_AREA_X = 1056, IDC_AREA_Y = 1058, IDC_AREA_W = 1060, IDC_AREA_H = 1062,
        IDC_PASS = 1000, IDC_AREA_PRINT = 33021, IDC_SET_AREA = 3300, IDC_INK = 1262,
    };
    // The numeric fields in the order of the table of edits.
    enum Field : size_t { CopyX, CopyY, SpaceX, SpaceY, Length, Width, Feather, AreaX, AreaY, AreaW, AreaH, kFields };

    explicit CPrintConfig(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr);

    // The job shown, the snapshot that follows the edits, and the big-drop factor of the ink
    // estimate. Both records must outlive the modal run.
    void SetJob(TaskInfo* live, TaskInfo* snapshot, double bigDropFactor);

    bool OnInitDialog() override;
    void OnOK() override;

    void OnFieldsChanged();
    void OnLengthChanged();
    void OnWidthChanged();
    // Message 1155: the snapshot's area, cut to the image, into X, Y, W, H.
    void OnAreaPicked();

    double FieldValue(Field field) const;
    int SmallestPass() const { return smallestPass_; }

private:
    void ShowField(Field field, double value);
    void ShowArea(const TaskInfo& job);
    void ShowPrintedSize(TaskInfo& job);
    void ShowInkEstimate();
    void EnableAreaControls(bool enable);
    void OnSetArea();
    void ExtentTyped(Field extent, Field copies, bool along);
    void SendRequest(uint32_t message);

    TaskInfo* live_ = nullptr;
    TaskInfo* snapshot_ = nullptr;
    double bigDrop_ = 0;
    bool initialised_ = false;
    int smallestPass_ = 1;
    std::array<CNumEdit, kFields> edits_;
    std::array<CNumSpinCtrl, kFields> spins_;
};
