/*
 * Runs a modal window in which a print area is edited through two views of one private record,
 * task_. The preview holds a pointer to that record and changes it during a drag, after which the
 * four edits are refilled; typing goes the other way, from the edits into the record and on to the
 * preview. Create must succeed before SetTask, since the preview and edits come from the skin, and
 * DoModal then runs until Close. The flag notifications_ keeps the two directions from triggering
 * each other.
 */
#include "settings/CPrintAreaSelect.h"

#include <cstdio>
#include <cstdlib>

#include "mainwindow/joblist/JobPreviewFiles.h"
#include "mainwindow/joblist/PreviewControl.h"
#include "mainwindow/SkinLoader.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/SkinBuilder.h"

using namespace platform::ui;

namespace {

// Private notification type that the window posts to itself, handled in Notify.
constexpr const char* kFieldsDue = "areafieldsdue";

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// Text that is no number reads as 0; a number followed by other text reads as the number.
double ReadNumber(const std::u16string& text)
{
    // Unfinished typing is normal here, so this must yield a usable number for any text: "12abc"
    // gives 12 and an empty edit gives 0.
    const std::string narrow = platform::Utf16ToUtf8(text);
    const double value = std::strtod(narrow.c_str(), nullptr);
    // The first test fails for NaN and the second for infinity, because infinity minus itself is
    // NaN; strtod accepts "nan" and "inf" as input.
    return value == value && value - value == 0 ? value : 0;
}

std::u16string FormatG(double value)
{
    // %g keeps six significant digits and drops trailing zeros, so 1234.567 is shown as 1234.57
    // and 20.0 as 20.
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return platform::Utf8ToUtf16(text);
}

}  // namespace

CPrintAreaSelect::CPrintAreaSelect(UiLoop& loop, bool english) : loop_(loop), english_(english), window_(loop), modal_(loop)
{
}

CPrintAreaSelect::~CPrintAreaSelect()
{
    // The notifier captures this, and the preview points into task_, so both ties are cut before
    // the members are destroyed.
    window_.ClearNotifiers();
    if (preview_)
        preview_->SetTask(nullptr);
}

std::shared_ptr<UiControl> CPrintAreaSelect::CreateControl(const std::string& className)
{
    if (Lower(className) != "previewui")
        return nullptr;
    auto preview = std::make_shared<CPreviewUI>();
    // Selection mode: the whole image with the area as a rectangle the mouse edits.
    preview->SetMainPreview(false);
    preview->SetShowAreaRect(true);
    preview_ = preview;
    return preview;
}

bool CPrintAreaSelect::Create()
{
    CustomControls custom;
    custom.Register("PreviewUI", [this] { return CreateControl("PreviewUI"); });
    // Build calls CreateControl through the registered factory, which sets preview_ as a side
    // effect. A skin that builds but leaves preview_ null therefore has no preview element.
    SkinBuild build = LoadSkinResources().Build(GetSkinFile(english_), &custom);
    if (!build.root || !preview_) {
        error_ = build.root ? "no preview in the skin" : build.error;
        return false;
    }
    window_.SetRoot(build.root);
    window_.AddNotifier([this](const UiNotify& n) { Notify(n); });
    return true;
}

void CPrintAreaSelect::SetTask(const TaskInfo& job)
{
    task_ = job;
    imageWidth_ = task_.header.GetWidthMm();
    imageLength_ = task_.header.GetLengthMm();
    if (preview_) {
        preview_->SetPreviewImage(platform::Utf8ToUtf16(JobPreviewImagePath(task_.name, 0)));
        preview_->SetMediaSize(imageWidth_, imageLength_);
        preview_->SetTask(&task_);
    }
    char title[128];
    std::snprintf(title, sizeof title, english_ ? "Print area selection %dmmX%dmm" : "打印区域选择 %dmmX%dmm",
                  int(imageWidth_), int(imageLength_));
    if (UiControl* label = window_.FindControl(u"titlelabel"))
        label->SetText(platform::Utf8ToUtf16(title));
    // Must be set before UpdateAreaFields, which applies the rule. At 50 mm width, a length of
    // 5000 mm is not long, while 5001 mm is.
    longImage_ = imageLength_ > 100 * imageWidth_;
    UpdateAreaFields();
}

int CPrintAreaSelect::DoModal(const Display& display)
{
    result_ = 0;
    // Holding the returned pointer until the function ends keeps the display up for the whole
    // modal run.
    std::shared_ptr<void> shown = display ? display(window_) : nullptr;
    if (!display)
        window_.SendWindowInit();
    modal_.Run();
    return result_;
}

void CPrintAreaSelect::Close(int result)
{
    result_ = result;
    modal_.End(result);
}

bool CPrintAreaSelect::ApplyLongImageRule()
{
    // Returns false when the area already spans the full width, so that ReadAreaFields does not
    // rewrite the edits on every keystroke.
    if (!longImage_ || (task_.area_x_mm == 0 && task_.area_width_mm == imageWidth_))
        return false;
    task_.area_x_mm = 0;
    task_.area_width_mm = imageWidth_;
    return true;
}

std::u16string CPrintAreaSelect::FieldText(const char16_t* name) const
{
    const UiControl* field = window_.FindControl(name);
    return field ? field->GetText() : std::u16string();
}

void CPrintAreaSelect::UpdateAreaFields()
{
    // Without this, a change notice from the first SetText would make ReadAreaFields read the
    // other, still old edits back into task_.
    notifications_ = false;
    ApplyLongImageRule();
    const std::pair<const char16_t*, double> fields[] = {
        {u"x", task_.area_x_mm}, {u"w", task_.area_width_mm}, {u"y", task_.area_y_mm}, {u"h", task_.area_height_mm}};
    for (const auto& [name, value] : fields)
        if (UiControl* field = window_.FindControl(name))
            field->SetText(FormatG(value));
    notifications_ = true;
}

void CPrintAreaSelect::ReadAreaFields()
{
    task_.area_x_mm = ReadNumber(FieldText(u"x"));
    task_.area_width_mm = ReadNumber(FieldText(u"w"));
    task_.area_y_mm = ReadNumber(FieldText(u"y"));
    task_.area_height_mm = ReadNumber(FieldText(u"h"));
    // The edits show what the rule forced rather than what was typed.
    if (ApplyLongImageRule())
        UpdateAreaFields();
    if (preview_)
        preview_->SetTask(&task_);
}

void CPrintAreaSelect::OnClick(const UiNotify& notify)
{
    if (!notify.sender)
        return;
    const std::string name = Lower(platform::Utf16ToUtf8(notify.sender->GetName()));
    if (name == "closebtn" || name == "cancel_btn") {
        Close(0);
    } else if (name == "confirm_btn") {
        // A drag may have changed the area since the rule last ran, so it is applied once more
        // before the result is taken.
        ApplyLongImageRule();
        Close(1);
    }
}

void CPrintAreaSelect::Notify(const UiNotify& notify)
{
    if (!notifications_)
        return;
    if (notify.type == "click")
        OnClick(notify);
    else if (notify.type == "textchanged" && notify.sender && notify.sender->GetClass() == "EditUI")
        ReadAreaFields();
    // The preview reports a drag step before it has written the area back: the edits follow
    // once the step is done.
    else if (notify.type == "previewsizechanged")
        window_.SendNotify(notify.sender, kFieldsDue, 0, 0, true);
    else if (notify.type == kFieldsDue)
        UpdateAreaFields();
}
