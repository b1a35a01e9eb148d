#pragma once
// The numeric edit and its spin button, used for every number of the settings and calibration
// dialogs. Both are attached to controls of a dialog made from a template (SubclassDlgItem) and
// live as long as the dialog object; calls come from the UI thread.
//
// The edit holds the range, the step of one spin click, an optional rounding step and a display
// format; the spin keeps its own position near the middle of 0..1000 and turns each click into a
// step of the edit. Texts are read and written in the "C" locale; only finite numbers are valid.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogEdit.h"
#include "platform/ui/DialogSpin.h"

class CNumEdit {
public:
    static constexpr double kLowest = -3.4028234663852886e38;
    static constexpr double kHighest = 3.4028234663852886e38;
    // Posted to the parent when the edit loses the focus.
    static constexpr uint32_t kKillFocusMessage = platform::ui::WM_USER + 192;

    CNumEdit() = default;
    virtual ~CNumEdit();
    CNumEdit(const CNumEdit&) = delete;
    CNumEdit& operator=(const CNumEdit&) = delete;

    // Takes over the dialog's edit control of that id; false when there is none.
    bool SubclassDlgItem(int id, platform::ui::Dialog* dialog);
    bool Attach(platform::ui::EditControl* edit);
    platform::ui::EditControl* GetControl() const;

    virtual int StepValue(int count);
    virtual double GetDelta() const { return delta_; }
    virtual void SetDelta(double delta) { delta_ = delta; }
    virtual void GetRange(double& minimum, double& maximum) const;
    virtual void SetRange(double minimum, double maximum);
    virtual int GetVerbose() const { return verbose_; }
    virtual void SetVerbose(int verbose) { verbose_ = verbose; }
    // 0 valid, 1 out of range, 2 not a finite number, 3 both; a box when verbose.
    virtual int IsValidText(const std::u16string& text) const;
    virtual int IsValid() const;
    // 1 when shown; 0 (text unchanged) for a value outside the range or not finite.
    virtual int SetValue(double value);
    // The minimum while the text is not valid.
    virtual double GetValue() const;
    virtual std::string BuildFormat(double value);

    void SetFormat(const std::string& format) { format_ = format; }
    const std::string& GetFormat() const { return format_; }
    void SetRoundingStep(double step) { roundingStep_ = step; }
    uint8_t GetDecimals() const { return decimals_; }

    // Shows a value that lies outside the range (a stored value the field's limits do not allow)
    // as it is, marked out of range, instead of refusing it.
    void ShowOutOfRange(double value);
    // An empty box for a field whose EEPROM bytes are blank: no number to show, marked out of
    // range, and left unwritten unless the operator types one.
    void ShowBlank();
    bool IsMarkedOutOfRange() const { return outOfRange_; }
    // Whether the operator changed the text since the program last set it.
    bool IsModified() const;

    std::u16string GetWindowText() const;

protected:
    void OnKillFocus();

private:
    std::u16string FormatValue(double value);
    // byProgram: the text counts as shown by the program (not modified); a step of the arrows
    // or the replacement of an out-of-range entry is the operator's change.
    void ShowText(const std::u16string& text, bool byProgram = true);
    int PutValue(double value, bool byProgram);
    int Validate(const std::u16string& text, bool verbose) const;

    uint8_t decimals_ = 0;
    int verbose_ = 0;
    double delta_ = 1.0;
    double minimum_ = kLowest;
    double maximum_ = kHighest;
    double roundingStep_ = 0.0;
    std::string format_;

    std::weak_ptr<platform::ui::DialogControl> control_;
    platform::ui::EditControl* edit_ = nullptr;
    std::u16string shownText_;   // the last text set by the program
    bool outOfRange_ = false;
};

class CNumSpinCtrl {
public:
    static constexpr int kSpinRange = 1000;
    static constexpr int kSpinMiddle = 500;

    CNumSpinCtrl() = default;
    virtual ~CNumSpinCtrl();
    CNumSpinCtrl(const CNumSpinCtrl&) = delete;
    CNumSpinCtrl& operator=(const CNumSpinCtrl&) = delete;

    bool SubclassDlgItem(int id, platform::ui::Dialog* dialog);
    bool Attach(platform::ui::SpinControl* spin);
    platform::ui::SpinControl* GetControl() const;

    virtual void SetDelta(double delta);
    virtual double GetDelta() const;
    // Makes the edit the spin's buddy window and shows 0 in it.
    virtual void SetBuddy(CNumEdit* edit);
    virtual CNumEdit* GetBuddy() const { return buddy_; }
    virtual void GetRange(double& minimum, double& maximum) const;
    virtual void SetRange(double minimum, double maximum);
    // A scale other than exactly 0.01 counts as 1.0.
    virtual double GetPos(double scale) const;
    virtual int SetPos(double value, double scale);
    // -1 without doing anything when the bounds are equal, else SetRange and 0.
    int SetRangeChecked(double minimum, double maximum);

    void SetBuddyField(CNumEdit* edit) { buddy_ = edit; }
    void SetHalfStep(double halfStep) { halfStep_ = halfStep; }
    double GetHalfStep() const { return halfStep_; }

    // UDN_DELTAPOS: keeps the spin's own position away from its ends and steps the edit.
    void OnDeltaPos(platform::ui::UpDownNotify& notify);

private:
    CNumEdit* buddy_ = nullptr;
    double halfStep_ = 0.0;
    std::weak_ptr<platform::ui::DialogControl> control_;
    platform::ui::SpinControl* spin_ = nullptr;
};

// Prepares a pair: buddy, range, value (in the previous format), delta, rounding step, format.
void InitNumSpinEdit(CNumSpinCtrl* spin, CNumEdit* edit, double minimum, double maximum, double value,
                     double delta, double roundingStep, const std::string& format);
