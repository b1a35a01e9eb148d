/*
 * Keeps at most one popup menu in the window. Open builds it from the layout named after the
 * clicked button and hangs it under the window's root, Close takes it off again, and PostMenuClick
 * turns a click on one of its items into a message posted for the target window.
 */
#include "mainwindow/PopupMenus.h"

#include "platform/os/TextCodec.h"
#include "platform/ui/UiControl.h"
#include "platform/ui/UiLoop.h"

namespace {

std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    return text;
}

// A menu layout's root is its "Menu" control.
std::shared_ptr<platform::ui::UiControl> MenuOf(const platform::ui::SkinBuild& build)
{
    return build.root && build.root->GetClass() == "MenuUI" ? build.root : nullptr;
}

// Searches the whole subtree by address; the parent itself does not count as contained.
bool Contains(const platform::ui::UiControl& parent, const platform::ui::UiControl* control)
{
    for (size_t i = 0; i < parent.GetChildCount(); ++i) {
        const platform::ui::UiControl* child = parent.GetChildAt(i);
        if (child == control || Contains(*child, control)) return true;
    }
    return false;
}

}  // namespace

PopupMenus::PopupMenus(platform::ui::UiWindowModel& window, BuildLayout build)
    : window_(window), build_(std::move(build))
{
}

std::string PopupMenus::LayoutFile(const std::u16string& button, bool english)
{
    // A button named File_Menu gives file_menu_en.xml in English and file_menu.xml otherwise.
    return platform::Utf16ToUtf8(Lower(button)) + (english ? "_en.xml" : ".xml");
}

bool PopupMenus::Open(const platform::ui::UiControl& button, bool english)
{
    // The old menu goes first, so a failed open leaves no menu showing.
    Close();
    std::shared_ptr<platform::ui::UiControl> menu;
    if (english) menu = MenuOf(build_(LayoutFile(button.GetName(), true)));
    // Also the fallback when the English layout is absent or its root is no menu.
    if (!menu) menu = MenuOf(build_(LayoutFile(button.GetName(), false)));
    if (!menu) return false;
    platform::ui::UiControl* root = window_.GetRoot();
    if (root == nullptr) return false;
    // Under the button, its left edge at the button's.
    const platform::ui::UiRect at = button.GetPos();
    // Starts with zero size: for a button with left 10 and bottom 30 the rectangle is 10, 31, 10,
    // 31.
    menu->SetPos({at.left, at.bottom + 1, at.left, at.bottom + 1});
    menu->SetVisible(true);
    if (!root->AddChild(menu)) return false;
    menu_ = std::move(menu);
    return true;
}

void PopupMenus::Close()
{
    if (!menu_) return;
    if (platform::ui::UiControl* parent = menu_->GetParent()) parent->RemoveChild(menu_.get());
    menu_.reset();
}

bool PopupMenus::Holds(const platform::ui::UiControl* control) const
{
    return menu_ && control != nullptr && Contains(*menu_, control);
}

bool PopupMenus::PostMenuClick(const platform::ui::UiControl* item, platform::ui::WindowHandle target)
{
    if (!Holds(item)) return false;
    // The menu stays alive for the message even when a click drops it meanwhile.
    std::shared_ptr<platform::ui::UiControl> held = menu_;
    platform::ui::UiControl* chosen = const_cast<platform::ui::UiControl*>(item);
    platform::ui::UiLoop& loop = window_.Loop();
    return loop.Post([&loop, target, held, chosen] {
        platform::ui::UiNotify notify;
        notify.type = "itemclick";
        notify.sender = chosen;
        notify.senderId = chosen->GetId();
        // notify lives only for this call, so the receiver must not keep the pointer.
        loop.SendMessage(target, kMenuClickMessage, 0, reinterpret_cast<intptr_t>(&notify));
    });
}
