#pragma once
// Page 7 of the setup wizard: the sensor inputs of board 0, drive outputs switched while a button
// is held, the heads' ink suction pumps and the vacuum per colour. Every action is a request to
// the main dialog; the page writes no settings.
//
// Choices:
// - Boxes whose pump cannot be switched are greyed: H25 to H30 always (the per-board layout has
//   no place for them, and their single-layout bits lie above the 32-bit drive word), and in the
//   per-board layout the heads of boards the machine does not have. Select all and G1 to G3 tick
//   only boxes that can act.
// - A vacuum change refused away from the origin unticks the box, so it never shows vacuum that
//   is off.
// - When the wizard is hidden (closed) or the page goes, every pump and the vacuum the page
//   switched on are switched off again.
#include <array>
#include <memory>
#include <set>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogOwnerInput.h"
#include "platform/ui/Prompts.h"
#include "settings/PeripheralSuction.h"
#include "shell/CMessageInfoBase.h"

class CRoundButton2;

class CPeripheralTestDlg : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 132;
    enum : int {
        IDC_SENSOR_GROUP = 1275,
        IDC_DRIVE_GROUP = 1277,
        IDC_SUCK_GROUP = 1279,
        IDC_VACUUM_GROUP = 64020,
        IDC_BOTTLE_GROUP = 1295,
    };
    static constexpr int kSensorFirst = 0, kSensors = 30;
    static constexpr int kDriveFirst = 60, kDrives = 30;
    static constexpr int kSuctionFirst = 120, kSuctionBoxes = 35;
    static constexpr int kSelectAll = kSuctionFirst + 30, kGroupFirst = kSuctionFirst + 31;
    static constexpr int kVacuumFirst = 190, kVacuumBoxes = 4;
    static constexpr uintptr_t kSensorTimer = 1, kPollTimer = 2;
    static constexpr const char* kDriveTexts[kDrives] = {
        "J20.1",  "J20.2",  "J20.3",  "J20.4",  "J21.1",  "J21.2",  "J21.3",  "J21.4",  "J110.1", "J110.2",
        "J156.1", "J156.2", "J156.3", "J156.4", "J157.1", "J157.2", "J157.3", "J157.4", "J158.1", "J158.2",
        "J159.1", "J159.2", "J159.3", "J159.4", "J160.1", "J160.2", "J160.3", "J160.4", "J161.1", "J161.2"};

    CPeripheralTestDlg(platform::ui::UiLoop& loop, platform::ui::UiPrompts* prompts,
                       platform::ui::Dialog* parent = nullptr);
    ~CPeripheralTestDlg();

    bool OnInitDialog() override;
    // Enter: the drive outputs of boards 0 and 1 off; the page stays.
    void OnOK() override { SwitchDrivesOff(); }
    void OnCancel() override {}

    void OnTimer(uintptr_t id);
    void SetSuctionBoxes(bool first, bool second, bool third);
    void SendSuctionOutputs();
    void ApplyVacuumBoxes();
    bool IsCarriageAtOrigin() const;
    double GetOriginPosition() const;
    bool IsV5Setting() const;
    bool ReadSingleEepromFlag() const;
    bool UsesSingleLayout() const { return IsV5Setting() || ReadSingleEepromFlag(); }
    // Whether head box i (0 based) can switch a pump.
    bool CanSwitchHead(int head) const;

private:
    void CreateBoxes();
    void OnDriveInput(int index, const platform::ui::OwnerInputEvent& event);
    void SwitchDrivesOff();
    void PollBoxes();
    void RefreshSensors();
    bool WizardHidden() const;
    // Pumps and vacuum the page switched on, off again.
    void SwitchOffWhatIsOn();
    bool Checked(int id) const { return IsDlgButtonChecked(id) == platform::ui::BST_CHECKED; }
    intptr_t Request(uint32_t message, uintptr_t wParam, intptr_t lParam);

    platform::ui::UiPrompts* prompts_;
    std::array<std::unique_ptr<CRoundButton2>, kDrives> driveFaces_;
    std::array<bool, kSuctionBoxes> suctionState_{};
    std::array<bool, kVacuumBoxes> vacuumState_{};
    std::set<intptr_t> pumpedBoards_;
    bool vacuumOn_ = false;
};
