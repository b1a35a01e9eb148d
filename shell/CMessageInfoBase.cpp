/*
 * Moves values between dialog controls and the fields of named messages, using the codec and
 * message map given to BindMessages. The show methods read a field as a double, scale it and fill
 * the control; the write methods go back the other way and set the field only if the value
 * differs. Check boxes and spin edits that were left alone are not written at all. Without codec,
 * map or message, reads give 0 and writes are dropped. The rest derives the head layout, tells
 * whether boards are busy and checks input with a prompt.
 */
#include "shell/CMessageInfoBase.h"

#include <cmath>
#include <cstdint>

#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "common/LeadingNumber.h"
#include "common/LogFile.h"
#include "common/Paths.h"
#include "common/Split.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogButton.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/Prompts.h"
#include "shell/MessageInfoNumbers.h"
#include "shell/NumEdit.h"
#include "shell/ShellPrompts.h"

namespace {

// Truncation toward zero, saturated at the 32-bit limits (a cast beyond them is undefined).
int32_t TruncInt32(double x) {
    // NaN has to go first: it fails both limit tests below and would reach the cast.
    if (std::isnan(x)) return 0;
    if (x <= -2147483648.0) return INT32_MIN;
    if (x >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(x);
}

// Exact comparison; a NaN on either side is a difference.
bool Differs(double a, double b) { return std::isnan(a) || std::isnan(b) || a != b; }

}  // namespace

CMessageInfoBase::CMessageInfoBase() = default;
CMessageInfoBase::~CMessageInfoBase() = default;

// ReadHeadLayout looks up the printer type through these pointers, so both are stored first, and
// binding again recomputes the layout. Only the pointers are kept, so both objects must outlive
// their use here.
void CMessageInfoBase::BindMessages(Decode* codec, const MessageMap* messages) {
    codec_ = codec;
    messages_ = messages;
    ReadHeadLayout();
}

// A null control still takes a slot, which keeps positions in controls_ equal to the order of
// registration; EnableControls skips the empty slot.
void CMessageInfoBase::RegisterControl(platform::ui::DialogControl* control) {
    if (control == nullptr) {
        controls_.emplace_back();
        return;
    }
    controls_.push_back(control->GetDialog().HoldControl(control));
}

// ---------------------------------------------------------------- reading

_Message* CMessageInfoBase::FindMessage(const std::string& messageName) const {
    if (messages_ == nullptr) return nullptr;
    const auto it = messages_->find(messageName);
    return it != messages_->end() ? it->second : nullptr;
}

// Returns the stored value divided by scale, which must not be 0. Below scale 1, half a scale step
// is added away from zero: a stored 5 at scale 0.1 gives 50 + 0.05 = 50.05. Scale 1 adds nothing,
// which is why comparisons with stored values read the field that way.
double CMessageInfoBase::GetParameterValue(_Message* message, const std::string& parameter, double scale) const {
    if (message == nullptr || codec_ == nullptr) return 0.0;
    double value = codec_->getParmentValue(message, parameter);
    if (!std::isfinite(value)) value = 0.0;
    value /= scale;
    if (scale < 1.0) value += value < 0 ? -scale / 2 : scale / 2;
    return value;
}

double CMessageInfoBase::GetParameterValueByName(const std::string& messageName, const std::string& parameter,
                                                 double scale) const {
    _Message* message = FindMessage(messageName);
    return message != nullptr ? GetParameterValue(message, parameter, scale) : 0.0;
}

double CMessageInfoBase::GetEepromSetting(const std::string& parameter, double scale) const {
    return GetParameterValueByName(kEepromMessage, parameter, scale);
}

// A missing message reads 0 and therefore gives 600, while a code outside 0 to 4 gives 720.
double CMessageInfoBase::GetXResolutionDpi() const {
    switch (TruncInt32(GetEepromSetting("m_x_resolution", 1.0))) {
        case 0: return 600;
        case 1: return 720;
        case 2: return 1200;
        case 3: return 5080;
        case 4: return 25400;
        default: return 720;
    }
}

// The definition file is read again on each call and split at ';'; the printer type setting picks
// an entry by position. With no entries the result is empty.
std::string CMessageInfoBase::GetPrinterTypeEntry() const {
    const std::vector<std::string> entries = SplitLine(ReadTemplateFile(GetExeDir() + "printerdef.txt"), ';');
    int32_t index = TruncInt32(GetEepromSetting("m_printer_type", 1.0));
    if (index == 255) index = 0;  // blank EEPROM
    if (entries.empty()) return std::string();
    // The unsigned cast turns a negative index into a huge one, so a single comparison catches
    // both ends, and either falls back to the first entry.
    if (static_cast<uint32_t>(index) >= entries.size()) index = 0;
    return entries[static_cast<size_t>(index)];
}

// The third '_' field of the entry is the head count, the fourth the heads per group. With 8 and 4
// there are 2 groups. Without an entry there are 0 heads, but still 1 head per group and 1 group.
void CMessageInfoBase::ReadHeadLayout() {
    const std::vector<std::string> fields = SplitLine(GetPrinterTypeEntry(), '_');
    const int heads = fields.size() >= 3 ? LeadingInt(fields[2]) : 0;
    int perGroup = fields.size() >= 4 ? LeadingInt(fields[3]) : 0;
    // The parameter store's rule, so pages and store agree on the groups.
    if (perGroup > heads) perGroup = heads;
    // The zero test comes before the raise to 1, so a missing fourth field means half the heads: 8
    // heads give 4 per group. The raise is needed for 0 or 1 heads, where the half is 0 and would
    // be divided by below.
    if (perGroup == 0) perGroup = heads / 2;
    if (perGroup < 1) perGroup = 1;
    const int groups = heads / perGroup;
    headCount_ = heads;
    layoutHeadsPerGroup_ = perGroup;
    layoutGroupCount_ = groups < 1 ? 1 : groups;
}

// One condition is enough. printing_ may be null, in which case the print flag is passed over, and
// only a result of 1 from AnyBoardBusy counts, so a negative sum does not make the boards busy.
bool CMessageInfoBase::IsBoardBusy() const {
    if (printing_ != nullptr && printing_->load()) return true;
    if (GetParameterValueByName(kBoardStateMessage, "PWMxx_Complete", 1.0) == 1.0) return true;
    if (GetEepromSetting("m_board_error", 1.0) == 1.0) return true;
    return AnyBoardBusy() == 1;
}

// Adds up in 64 bits so that large statuses do not overflow. A positive sum becomes 1; zero or a
// negative sum is returned as it is, cut off at INT32_MIN.
int32_t CMessageInfoBase::AnyBoardBusy() const {
    int64_t sum = 0;
    for (const Cwinpcap* board : boards_)
        if (board != nullptr) sum += board->GetMBConnectStatus();
    if (sum > 0) return 1;
    return sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}

// ---------------------------------------------------------------- combo boxes

void CMessageInfoBase::ShowComboValue(platform::ui::ComboBoxControl* combo, const std::string& parameter,
                                      const std::string& messageName, bool resetBeyond) {
    if (combo == nullptr) return;
    int32_t index = TruncInt32(GetParameterValueByName(messageName, parameter, 1.0));
    // The 0 is stored at once, so merely showing such a field changes it, whatever resetBeyond
    // says.
    if (index == 255) {
        index = 0;
        SetParameterValue(parameter, 0, messageName);
    }
    // The addition is done in 64 bits because INT32_MAX + 1 would overflow. With 3 entries, index
    // 2 passes and index 3 falls back to 0, which is stored only if resetBeyond is set.
    if (static_cast<int64_t>(index) + 1 > combo->GetCount()) {
        index = 0;
        if (resetBeyond) SetParameterValue(parameter, 0, messageName);
    }
    combo->SetCurSel(index);
}

void CMessageInfoBase::WriteComboValue(platform::ui::ComboBoxControl* combo, const std::string& parameter,
                                       const std::string& messageName) {
    _Message* message = FindMessage(messageName);
    if (combo == nullptr || message == nullptr || codec_ == nullptr) return;
    const double selected = combo->GetCurSel();
    if (Differs(selected, GetParameterValue(message, parameter, 1.0))) codec_->setValue(message, parameter, selected);
}

void CMessageInfoBase::ShowCheckValue(platform::ui::ButtonControl* check, const std::string& parameter,
                                      const std::string& messageName) {
    if (check == nullptr) return;
    const int32_t value = TruncInt32(GetParameterValueByName(messageName, parameter, 1.0));
    // Only 1 shows as checked; 2 or 255 show as unchecked. The state is recorded per control and
    // parameter so that WriteCheckValue can recognise a box nobody touched.
    check->SetCheck(value == 1 ? platform::ui::BST_CHECKED : platform::ui::BST_UNCHECKED);
    shownChecks_[{check, parameter}] = check->GetCheck();
}

void CMessageInfoBase::WriteCheckValue(platform::ui::ButtonControl* check, const std::string& parameter,
                                       const std::string& messageName) {
    _Message* message = FindMessage(messageName);
    if (check == nullptr || message == nullptr || codec_ == nullptr) return;
    const int state = check->GetCheck();
    const auto shown = shownChecks_.find({check, parameter});
    // A stored 255 shows as unchecked; returning here keeps it at 255 instead of turning it into
    // 0. A box that was never shown has no record and is judged by the comparison below.
    if (shown != shownChecks_.end() && shown->second == state) return;
    if (Differs(state, GetParameterValue(message, parameter, 1.0))) codec_->setValue(message, parameter, state);
    // The written state becomes the new reference, so another write without a click does nothing.
    shownChecks_[{check, parameter}] = state;
}

// ---------------------------------------------------------------- spin and edit pairs

void CMessageInfoBase::ShowSpinValue(CNumSpinCtrl* spin, const std::string& parameter, const std::string& messageName,
                                     double scale) {
    LoadEditWithLimits(spin, parameter, FindMessage(messageName), scale);
}

// Limits come from the codec in stored units and are divided by scale like the value. The range is
// set first; then a blank field ends the call, a refused range shows the value without clamping,
// and otherwise the value is fitted to the range or shown as out of range. Without message or
// codec both limits are -1.
void CMessageInfoBase::LoadEditWithLimits(CNumSpinCtrl* spin, const std::string& parameter, _Message* message,
                                          double scale) {
    if (spin == nullptr) return;
    double maximum = -1;
    double minimum = -1;
    if (message != nullptr && codec_ != nullptr) {
        maximum = codec_->getParmValueMax(message, parameter);
        minimum = codec_->getParmValueMin(message, parameter);
    }
    const bool ranged = spin->SetRangeChecked(minimum / scale, maximum / scale) == 0;
    const double shown = GetParameterValue(message, parameter, scale);
    CNumEdit* edit = spin->GetBuddy();
    // Tested before the limits, because a field with all bits set would otherwise appear as a
    // large number or as out of range.
    if (edit != nullptr && IsBlankField(message, parameter)) {
        edit->ShowBlank();
        return;
    }
    if (!ranged) {
        spin->SetPos(shown, 1.0);
        return;
    }
    // The limits are judged on the stored value; the half-scale bias of a shown value must not
    // push a value at a limit out of the spin's range.
    const double stored = GetParameterValue(message, parameter, 1.0);
    if (stored >= minimum && stored <= maximum) {
        // Sorted again after the division, since a negative scale swaps the two limits.
        const double low = std::fmin(minimum / scale, maximum / scale);
        const double high = std::fmax(minimum / scale, maximum / scale);
        // A value at a limit shows that limit exactly, without the bias.
        const double atLimit = stored == minimum ? minimum / scale : stored == maximum ? maximum / scale : shown;
        // Close to a limit the bias can still overshoot: at scale 0.5 with a maximum of 10, a
        // stored 9.9 gives 19.8 + 0.25 = 20.05 and is cut to 20.
        const double inRange = std::fmin(std::fmax(atLimit, low), high);
        // If SetPos returns 0 the number goes straight to the edit, and if that returns 0 too it
        // is shown as out of range.
        if (spin->SetPos(inRange, 1.0) == 0 && edit != nullptr && edit->SetValue(inRange) == 0)
            edit->ShowOutOfRange(inRange);
    } else if (edit != nullptr) {
        edit->ShowOutOfRange(shown);
    }
}

// Blank means that all bits of a field of 1 to 4 bytes are set: 255 for one byte, 65535 for two.
// These numbers are exact in a double, so testing for equality works. An unknown parameter or a
// wider field is not blank.
bool CMessageInfoBase::IsBlankField(_Message* message, const std::string& parameter) const {
    if (message == nullptr || codec_ == nullptr) return false;
    const int index = codec_->getIndex(message, parameter);
    if (index < 0) return false;
    const int bytes = codec_->getParmByteCount(message, index);
    if (bytes < 1 || bytes > 4) return false;
    return GetParameterValue(message, parameter, 1.0) == std::ldexp(1.0, 8 * bytes) - 1;
}

bool CMessageInfoBase::WriteSpinValue(CNumSpinCtrl* spin, const std::string& parameter, const std::string& messageName,
                                      double scale) {
    return SaveEditToField(spin, parameter, FindMessage(messageName), scale);
}

// Returns false only for a changed entry that is invalid, and the field then keeps its value. A
// missing control, message or codec and an untouched edit all count as success.
bool CMessageInfoBase::SaveEditToField(CNumSpinCtrl* spin, const std::string& parameter, _Message* message,
                                       double scale) {
    CNumEdit* edit = spin != nullptr ? spin->GetBuddy() : nullptr;
    // Only what the operator changed is written: a value shown with a bias, at a limit or out of
    // range stays as stored when the control is left alone (hidden controls included).
    if (edit == nullptr || message == nullptr || codec_ == nullptr || !edit->IsModified()) return true;
    const int verbose = edit->GetVerbose();
    edit->SetVerbose(0);
    const int invalid = edit->IsValid();
    // Restored before the result is looked at, so the early return does not leave the edit at
    // verbosity 0.
    edit->SetVerbose(verbose);
    if (invalid != 0) return false;
    // Undoes the division made for display: 50 at scale 0.1 is stored as 5. The comparison reads
    // the field at scale 1, so no bias enters it.
    const double value = spin->GetPos(1.0) * scale;
    if (Differs(value, GetParameterValue(message, parameter, 1.0))) codec_->setValue(message, parameter, value);
    return true;
}

// ---------------------------------------------------------------- text controls

void CMessageInfoBase::ShowParameterValue(platform::ui::DialogControl* control, const std::string& parameter,
                                          const std::string& messageName, double scale) {
    if (control == nullptr) return;
    double value = GetParameterValueByName(messageName, parameter, scale);
    // These tests see the scaled value, not the stored one. Exactly 1000000 is still shown;
    // anything larger in size becomes 0.
    if (value == 255.0 || value == 4294967295.0 || std::fabs(value) > 1000000.0) value = 0.0;
    control->SetWindowText(platform::Utf8ToUtf16(shell::FormatDouble("%g", value)));
}

// The text is parsed before the message is looked up, so a bad number gives false even when there
// is nothing to write to. No changed flag is consulted here: the difference from the stored value
// alone decides.
bool CMessageInfoBase::WriteTextValue(platform::ui::DialogControl* control, const std::string& parameter,
                                      const std::string& messageName, double scale) {
    if (control == nullptr) return true;
    const std::optional<double> number = shell::ParseWholeNumber(platform::Utf16ToUtf8(control->GetWindowText()));
    if (!number) return false;
    _Message* message = FindMessage(messageName);
    if (message == nullptr || codec_ == nullptr) return true;
    const double value = *number * scale;
    if (Differs(value, GetParameterValue(message, parameter, 1.0))) codec_->setValue(message, parameter, value);
    return true;
}

// Sets the field without comparing, unlike the write methods, and logs a missing message or codec
// instead of reporting it to the caller.
void CMessageInfoBase::SetParameterValue(const std::string& parameter, double value, const std::string& messageName) {
    _Message* message = FindMessage(messageName);
    if (message == nullptr || codec_ == nullptr) {
        AppendLogLine("SetParameterValue: no message " + messageName + ", " + parameter + " not written", nullptr);
        return;
    }
    codec_->setValue(message, parameter, value);
}

// Returns how many controls were switched, 0 if the state is already the one asked for. Controls
// that are gone or detached are skipped. One registered later is first touched at the next change
// of state.
int CMessageInfoBase::EnableControls(bool enable) {
    if (enable == controlsEnabled_) return 0;
    int switched = 0;
    for (const auto& weak : controls_) {
        if (const auto control = weak.lock(); control != nullptr && control->IsAttached()) {
            control->EnableWindow(enable);
            ++switched;
        }
    }
    controlsEnabled_ = enable;
    return switched;
}

// ---------------------------------------------------------------- input checks

void CMessageInfoBase::ShowInvalidInput(platform::ui::DialogControl* control, const std::string& label,
                                        const double* low, const double* high) const {
    if (control == nullptr) return;
    platform::ui::Dialog& dialog = control->GetDialog();
    const bool english = dialog.GetLanguage() == platform::ui::DialogLanguage::English;
    std::string text;
    // The range is named only when both limits are given; CheckTextInput passes neither and gets
    // the shorter text.
    if (low != nullptr && high != nullptr) {
        const std::string range = shell::FormatDouble("%g", *low) + (english ? " to " : " 到 ") +
                                  shell::FormatDouble("%g", *high);
        text = english ? "The value of \"" + label + "\" is not valid: enter a number from " + range + "."
                       : "“" + label + "”的数值无效：请输入 " + range + " 之间的数字。";
    } else {
        text = english ? "The value of \"" + label + "\" is not valid: enter a number."
                       : "“" + label + "”的数值无效：请输入数字。";
    }
    shell::ShellMessageBox(platform::Utf8ToUtf16(text), std::u16string(),
                           platform::ui::MB_ICONERROR | platform::ui::MB_OK | platform::ui::MB_TOPMOST,
                           dialog.GetSafeHwnd());
    // Comes after the message box, so the operator lands on the rejected control once the box is
    // closed.
    dialog.GotoDlgCtrl(control);
}

// Applies the test of SaveEditToField but tells the operator about a bad entry, with the edit's
// own range. It writes nothing, so it can run over the controls before any of them is saved.
bool CMessageInfoBase::CheckSpinInput(CNumSpinCtrl* spin, const std::string& label) {
    CNumEdit* edit = spin != nullptr ? spin->GetBuddy() : nullptr;
    if (edit == nullptr || !edit->IsModified()) return true;
    const int verbose = edit->GetVerbose();
    edit->SetVerbose(0);
    const int invalid = edit->IsValid();
    edit->SetVerbose(verbose);
    if (invalid == 0) return true;
    double low = 0;
    double high = 0;
    edit->GetRange(low, high);
    ShowInvalidInput(edit->GetControl(), label, &low, &high);
    return false;
}

bool CMessageInfoBase::CheckTextInput(platform::ui::DialogControl* control, const std::string& label) {
    // A null control passes, in line with WriteTextValue, which returns true for it.
    if (control == nullptr || shell::ParseWholeNumber(platform::Utf16ToUtf8(control->GetWindowText()))) return true;
    ShowInvalidInput(control, label, nullptr, nullptr);
    return false;
}

// ---------------------------------------------------------------- changes

bool CMessageInfoBase::HasChanges() const {
    // Looks at the EEPROM message alone: names pending for other messages do not count, while
    // accepted_ is enough without a codec.
    return accepted_ || (codec_ != nullptr && codec_->Getparmnamesize(kEepromMessage) != 0);
}

// The list is also kept in changedNames_, replacing the one before. Without a codec the result is
// empty and changedNames_ stays as it was.
std::vector<std::string> CMessageInfoBase::GetChangedNames(const std::string& messageName) {
    if (codec_ == nullptr) return {};
    changedNames_ = codec_->Getparmnames(messageName);
    return changedNames_;
}
