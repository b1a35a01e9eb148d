/*
 * Translates toolbar requests into lookups and changes on the window model behind the command
 * queue. Control names arrive as UTF-8, are converted to UTF-16 and are looked up anew on each
 * call, so no control pointer is kept between calls. A missing control yields a neutral result
 * instead of an error. The direct lookups and changes take no lock and switch no thread here;
 * RunOnUiThread is the way to carry them over.
 */
#include "boardlink/motion/KitToolbarUi.h"

#include <mutex>

#include "platform/os/TextCodec.h"
#include "platform/ui/UiCombo.h"
#include "platform/ui/UiCommandQueue.h"
#include "platform/ui/UiList.h"
#include "platform/ui/UiOption.h"
#include "platform/ui/UiWindowModel.h"

using platform::Utf8ToUtf16;
using platform::ui::ModelLock;
using platform::ui::UiCombo;
using platform::ui::UiControl;
using platform::ui::UiList;

namespace {
// Before the first layout the position has no width, so the fixed width stands in for it.
int CurrentWidth(const UiControl* control)
{
    if (control == nullptr) return 0;
    const int laidOut = control->GetPos().Width();
    return laidOut > 0 ? laidOut : control->GetFixedWidth();
}
}  // namespace

void KitToolbarUi::PostEnable(const std::string& control, bool enable)
{
    queue_.SetControlEnabled(Utf8ToUtf16(control), enable);
}

void KitToolbarUi::PostToolTip(const std::string& control, const std::string& text)
{
    // The lookup and the post share one hold of the model lock, so the control found is the one
    // the tooltip is queued for.
    std::lock_guard<ModelLock> guard(queue_.Lock());
    queue_.PostSetToolTip(queue_.Window().FindControl(Utf8ToUtf16(control)), Utf8ToUtf16(text));
}

int KitToolbarUi::GetTaskCount() { return queue_.GetTaskCount(); }

int KitToolbarUi::GetSelectedTaskIndex() { return queue_.GetSelectedTaskIndex(); }

void KitToolbarUi::RunOnUiThread(const std::function<void()>& body) { queue_.Window().Loop().Send(body); }

void KitToolbarUi::SendClick(const std::string& control) { queue_.Window().NotifyControl(Utf8ToUtf16(control), "click"); }

bool KitToolbarUi::HasControl(const std::string& control)
{
    return queue_.Window().FindControl(Utf8ToUtf16(control)) != nullptr;
}

void KitToolbarUi::SetControlName(const std::string& oldName, const std::string& newName)
{
    UiControl* control = queue_.Window().FindControl(Utf8ToUtf16(oldName));
    if (control == nullptr) return;
    queue_.Window().RenameControl(control, Utf8ToUtf16(newName));
    control->Invalidate();
}

int KitToolbarUi::GetComboSelection(const std::string& combo)
{
    const UiCombo* box = queue_.Window().Find<UiCombo>(Utf8ToUtf16(combo));
    // A missing combo gives -1, which keeps it apart from the first entry, index 0.
    return box ? box->GetCurSel() : -1;
}

int KitToolbarUi::GetControlWidth(const std::string& control)
{
    return CurrentWidth(queue_.Window().FindControl(Utf8ToUtf16(control)));
}

int KitToolbarUi::GetHeaderItemCount(const std::string& list)
{
    const UiList* l = queue_.Window().Find<UiList>(Utf8ToUtf16(list));
    // A missing list and a list without a header both count as 0 items.
    const UiControl* header = l ? l->GetHeader() : nullptr;
    return header ? int(header->GetChildCount()) : 0;
}

int KitToolbarUi::GetHeaderItemWidth(const std::string& list, int item)
{
    const UiList* l = queue_.Window().Find<UiList>(Utf8ToUtf16(list));
    return l ? CurrentWidth(l->GetHeaderItem(item)) : 0;
}

void KitToolbarUi::SetHeaderItemFixedWidth(const std::string& list, int item, int width)
{
    const UiList* l = queue_.Window().Find<UiList>(Utf8ToUtf16(list));
    // Only the width is set here; RelayoutHeader is the separate step that invalidates the layout
    // after the columns have been changed.
    if (UiControl* header = l ? l->GetHeaderItem(item) : nullptr) header->SetFixedWidth(width);
}

void KitToolbarUi::RelayoutHeader(const std::string& list)
{
    const UiList* l = queue_.Window().Find<UiList>(Utf8ToUtf16(list));
    const UiControl* header = l ? l->GetHeader() : nullptr;
    // The header's parent is invalidated rather than the header alone, so the area around it is
    // refreshed too.
    if (header && header->GetParent()) header->GetParent()->Invalidate();
}
