/*
 * Runs numeric edit boxes with range checks, rounding and formatting, and the spin buttons that
 * step them. Text from the control becomes a number through Validate and GetValue; a number
 * becomes text through PutValue, which rounds it, checks the range and formats it before ShowText
 * writes it. A spin click reaches the edit through OnDeltaPos and StepValue. The edit tells the
 * operator's changes from the program's by comparing its text with shownText_.
 */
#include "shell/NumEdit.h"

#include <cmath>
#include <cstring>

#include "platform/os/TextCodec.h"
#include "platform/ui/Prompts.h"
#include "shell/MessageInfoNumbers.h"
#include "shell/ShellPrompts.h"

using platform::ui::DialogMessage;

namespace {

constexpr double kInt32Low = -2147483648.0;
constexpr double kInt32High = 2147483647.0;

// Truncation to a 32-bit integer, saturated: a cast of a value beyond it is undefined.
int32_t TruncInt32(double x) {
    if (std::isnan(x)) return 0;
    if (x <= kInt32Low) return INT32_MIN;
    if (x >= kInt32High) return INT32_MAX;
    return static_cast<int32_t>(x);
}

// NaN fails the comparisons, and 2.5 fails because its truncated value 2 differs from it.
bool IsInt32(double x) { return x >= kInt32Low && x <= kInt32High && x == static_cast<double>(TruncInt32(x)); }

unsigned TruncUnsigned(double x) {
    // Values that 64 bits cannot hold give 0, because casting them is undefined.
    if (std::isnan(x) || x >= 18446744073709551615.0 || x <= -9223372036854775808.0) return 0;
    // Negative values wrap through the signed type: -1 becomes 4294967295.
    return x < 0 ? static_cast<unsigned>(static_cast<long long>(x))
                 : static_cast<unsigned>(static_cast<unsigned long long>(x));
}

}  // namespace

// ---------------------------------------------------------------- CNumEdit

CNumEdit::~CNumEdit() {
    // The handler captures this object, so a control that is still there must drop it before the
    // object goes.
    if (auto control = control_.lock()) control->SetHandler(nullptr);
}

bool CNumEdit::SubclassDlgItem(int id, platform::ui::Dialog* dialog) {
    return dialog != nullptr && Attach(dialog->GetDlgItemAs<platform::ui::EditControl>(id));
}

bool CNumEdit::Attach(platform::ui::EditControl* edit) {
    if (edit == nullptr) return false;
    // Without this, the previous control would go on reporting its focus loss to this object.
    if (auto old = control_.lock()) old->SetHandler(nullptr);
    // The weak pointer only tells whether the control still exists; edit_ is the typed pointer
    // that GetControl hands out while it does.
    control_ = edit->GetDialog().HoldControl(edit);
    edit_ = edit;
    // The text found in the control counts as the program's, so IsModified starts out false.
    shownText_ = edit->GetWindowText();
    edit->SetHandler([this](DialogMessage& message, intptr_t&) {
        if (message.message == platform::ui::WM_KILLFOCUS) OnKillFocus();
        return false;
    });
    return true;
}

platform::ui::EditControl* CNumEdit::GetControl() const { return control_.expired() ? nullptr : edit_; }

std::u16string CNumEdit::GetWindowText() const {
    platform::ui::EditControl* edit = GetControl();
    return edit != nullptr ? edit->GetWindowText() : std::u16string();
}

void CNumEdit::GetRange(double& minimum, double& maximum) const {
    minimum = minimum_;
    maximum = maximum_;
}

void CNumEdit::SetRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

int CNumEdit::Validate(const std::u16string& text, bool verbose) const {
    const std::string narrow = platform::Utf16ToUtf8(text);
    int result = 0;
    // The two checks set separate bits. With a maximum of 100, "500abc" gives 3, while "abc" has
    // no leading number to judge and gives 2.
    if (!shell::ParseWholeNumber(narrow)) result |= 2;
    // The range is judged on the leading number even when characters follow it.
    if (const auto leading = shell::ParseLeadingNumber(narrow); leading && (*leading > maximum_ || *leading < minimum_))
        result |= 1;
    if (verbose && result != 0) {
        std::u16string message;
        if (result & 1) message += u"Given value is out of range.\n";
        if (result & 2) message += u"Characters must be a number.\n";
        shell::ShellMessageBox(message, std::u16string(),
                               platform::ui::MB_ICONERROR | platform::ui::MB_OKCANCEL | platform::ui::MB_TOPMOST);
    }
    return result;
}

int CNumEdit::IsValidText(const std::u16string& text) const { return Validate(text, verbose_ != 0); }

int CNumEdit::IsValid() const { return IsValidText(GetWindowText()); }

// Returns a format that is then printed with the value. For a whole 32-bit number it is the
// finished text, such as "5", which prints as it stands. Otherwise the decimals of the %G text are
// counted: 0.125 gives "%.3f". decimals_ only grows, so a later 2.5 is shown as "2.500".
std::string CNumEdit::BuildFormat(double value) {
    if (IsInt32(value)) return shell::FormatInt("%d", TruncInt32(value));
    const std::string text = shell::FormatDouble("%G", value);
    if (const auto dot = text.find('.'); dot != std::string::npos) {
        const size_t count = text.size() - dot - 1;
        if (count > decimals_) decimals_ = static_cast<uint8_t>(count > 255 ? 255 : count);
    }
    return shell::FormatInt("%%.%df", decimals_);
}

std::u16string CNumEdit::FormatValue(double value) {
    std::string text;
    // The integer formats need an integer argument, so these two are matched by their exact text;
    // another non-empty format must take one double.
    if (format_ == "%u") {
        text = shell::FormatUnsigned("%u", TruncUnsigned(value));
    } else if (format_ == "%d") {
        text = shell::FormatInt("%d", TruncInt32(value));
    } else if (!format_.empty()) {
        text = shell::FormatDouble(format_.c_str(), value);
    } else {
        const std::string built = BuildFormat(value);
        text = shell::FormatDouble(built.c_str(), value);
    }
    return platform::Utf8ToUtf16(text);
}

void CNumEdit::ShowText(const std::u16string& text, bool byProgram) {
    if (byProgram) shownText_ = text;
    if (platform::ui::EditControl* edit = GetControl()) edit->SetWindowText(text);
}

int CNumEdit::SetValue(double value) { return PutValue(value, true); }

int CNumEdit::PutValue(double value, bool byProgram) {
    if (!std::isfinite(value)) return 0;
    // Truncates to a multiple of the step: with a step of 0.5, 2.7 becomes 2.5. This comes before
    // the range check, so the limits apply to the value that is shown.
    if (roundingStep_ != 0.0 && format_ != "%u") value = TruncInt32(value / roundingStep_) * roundingStep_;
    // A refused value leaves both the text and the out-of-range mark as they were.
    if (value > maximum_ || value < minimum_) return 0;
    outOfRange_ = false;
    ShowText(FormatValue(value), byProgram);
    return 1;
}

// Goes around PutValue, so neither the range nor the rounding step applies. The mark stays until
// PutValue next accepts a value.
void CNumEdit::ShowOutOfRange(double value) {
    if (!std::isfinite(value)) return;
    outOfRange_ = true;
    ShowText(FormatValue(value));
}

void CNumEdit::ShowBlank() {
    outOfRange_ = true;
    // The empty text also becomes shownText_, so the field does not count as modified until
    // something is typed.
    ShowText(std::u16string());
}

// Compares texts, not numbers: "2.0" typed over "2" is a change, and typing the old text back
// undoes it.
bool CNumEdit::IsModified() const { return GetControl() != nullptr && GetWindowText() != shownText_; }

double CNumEdit::GetValue() const {
    // With verbose on, merely reading an invalid entry shows the message box too.
    if (IsValid() != 0) return minimum_;
    return shell::ParseWholeNumber(platform::Utf16ToUtf8(GetWindowText())).value_or(minimum_);
}

int CNumEdit::StepValue(int count) {
    // Clamped because PutValue would refuse a value past the limit: 9.8 plus 0.5 with a maximum of
    // 10 stops at 10. An invalid text steps from the minimum.
    double value = GetValue() + count * delta_;
    if (value > maximum_) value = maximum_;
    if (value < minimum_) value = minimum_;
    return PutValue(value, false);
}

void CNumEdit::OnKillFocus() {
    const double value = GetValue();
    // Only an entry of the operator's becomes theirs; a stored value shown out of range stays unwritten.
    if (value > maximum_ || value < minimum_) PutValue(minimum_, !IsModified());
    // Posted after valid entries too, so the dialog hears of each focus loss.
    if (platform::ui::EditControl* edit = GetControl()) edit->GetDialog().PostMessage(kKillFocusMessage, 0, 0);
}

// ---------------------------------------------------------------- CNumSpinCtrl

CNumSpinCtrl::~CNumSpinCtrl() {
    if (auto control = control_.lock()) control->SetHandler(nullptr);
}

bool CNumSpinCtrl::SubclassDlgItem(int id, platform::ui::Dialog* dialog) {
    return dialog != nullptr && Attach(dialog->GetDlgItemAs<platform::ui::SpinControl>(id));
}

bool CNumSpinCtrl::Attach(platform::ui::SpinControl* spin) {
    if (spin == nullptr) return false;
    if (auto old = control_.lock()) old->SetHandler(nullptr);
    control_ = spin->GetDialog().HoldControl(spin);
    spin_ = spin;
    spin->SetHandler([this](DialogMessage& message, intptr_t& result) {
        if (message.message != platform::ui::WM_NOTIFY || message.notify == nullptr ||
            message.notify->code != platform::ui::UDN_DELTAPOS)
            return false;
        OnDeltaPos(*static_cast<platform::ui::UpDownNotify*>(message.notify));
        // Zero lets the spin take its new position, as UDN_DELTAPOS defines it.
        result = 0;
        return true;
    });
    return true;
}

platform::ui::SpinControl* CNumSpinCtrl::GetControl() const { return control_.expired() ? nullptr : spin_; }

void CNumSpinCtrl::SetDelta(double delta) {
    if (buddy_ != nullptr) buddy_->SetDelta(delta);
}

double CNumSpinCtrl::GetDelta() const { return buddy_ != nullptr ? buddy_->GetDelta() : 0.0; }

// Links the controls only; buddy_ is set by SetBuddyField, and both are needed before clicks step
// the edit.
void CNumSpinCtrl::SetBuddy(CNumEdit* edit) {
    if (platform::ui::SpinControl* spin = GetControl()) spin->SetBuddy(edit != nullptr ? edit->GetControl() : nullptr);
    if (edit != nullptr) edit->SetValue(0);
}

void CNumSpinCtrl::GetRange(double& minimum, double& maximum) const {
    minimum = maximum = 0.0;
    if (buddy_ != nullptr) buddy_->GetRange(minimum, maximum);
}

void CNumSpinCtrl::SetRange(double minimum, double maximum) {
    // The spin's own range is fixed; the real limits are kept in the edit.
    if (platform::ui::SpinControl* spin = GetControl()) spin->SetRange32(0, kSpinRange);
    if (buddy_ != nullptr) buddy_->SetRange(minimum, maximum);
}

int CNumSpinCtrl::SetRangeChecked(double minimum, double maximum) {
    if (minimum == maximum) return -1;
    SetRange(minimum, maximum);
    return 0;
}

double CNumSpinCtrl::GetPos(double scale) const {
    if (scale != 0.01) scale = 1.0;
    return buddy_ != nullptr ? buddy_->GetValue() * scale : 0.0;
}

// The value is divided by the scale, so 0.5 at 0.01 is shown as 50. Half of halfStep_ is added
// away from zero so that the truncation in PutValue rounds to the nearest step: with both steps
// 0.5, 2.3 becomes 2.55 and is shown as 2.5.
int CNumSpinCtrl::SetPos(double value, double scale) {
    if (scale != 0.01) scale = 1.0;
    double shown = value / scale;
    shown += shown < 0 ? -halfStep_ / 2 : halfStep_ / 2;
    if (platform::ui::SpinControl* spin = GetControl()) spin->SetPos32(kSpinMiddle);
    return buddy_ != nullptr ? buddy_->SetValue(shown) : 0;
}

void CNumSpinCtrl::OnDeltaPos(platform::ui::UpDownNotify& notify) {
    // With a delta of 1, position 999 goes back to 500, which leaves room for more clicks.
    if (notify.pos <= notify.delta || notify.pos >= kSpinRange - notify.delta) notify.pos = kSpinMiddle;
    if (buddy_ != nullptr) buddy_->StepValue(notify.delta);
}

// The buddy field must be set first, since the range, position and delta reach the edit through
// it. The half step and rounding step come after SetPos, so they affect only later values.
void InitNumSpinEdit(CNumSpinCtrl* spin, CNumEdit* edit, double minimum, double maximum, double value,
                     double delta, double roundingStep, const std::string& format) {
    if (spin == nullptr || edit == nullptr) return;
    spin->SetBuddyField(edit);
    spin->SetBuddy(edit);
    spin->SetRange(minimum, maximum);
    spin->SetPos(value, 1.0);
    spin->SetDelta(delta);
    spin->SetHalfStep(roundingStep);
    edit->SetFormat(format);
    edit->SetRoundingStep(roundingStep);
}
