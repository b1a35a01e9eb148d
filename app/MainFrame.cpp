#include "app/MainFrame.h"

#include <QMenuBar>
#include <QVBoxLayout>

#include "platform/qt/ControlSkin.h"
#include "platform/ui/DialogConstants.h"
#include "shell/MenuResources.h"

namespace {

// Menu texts may end in a line break ("Simplified Chinese\n"); the bar shows them on one line.
QString ItemText(const std::string& text)
{
    return QString::fromStdString(text).trimmed();
}

void AddItems(QMenu& menu, const MenuItems& items, platform::ui::UiLoop& loop, platform::ui::WindowHandle dialog)
{
    for (const MenuItem& item : items) {
        if (item.IsSeparator()) {
            menu.addSeparator();
        } else if (item.IsPopup()) {
            AddItems(*menu.addMenu(ItemText(item.text)), item.items, loop, dialog);
        } else {
            QAction* action = menu.addAction(ItemText(item.text));
            const int id = item.id;
            QObject::connect(action, &QAction::triggered, &menu,
                             [&loop, dialog, id] { loop.PostMessage(dialog, platform::ui::WM_COMMAND, uintptr_t(id), 0); });
        }
    }
}

}  // namespace

MainFrame::MainFrame(QWidget& kit, platform::ui::UiLoop& loop, platform::ui::WindowHandle dialog, bool english)
{
    kit_ = &kit;
    frame_ = new QWidget();
    frame_->setObjectName(QStringLiteral("main_frame"));
    // The kit window keeps its own plain look inside the frame.
    platform::qt::ExcludeFromSkin(*frame_);
    bar_ = new QMenuBar(frame_);
    bar_->setNativeMenuBar(false);
    for (const MenuItem& top : MainMenuBar(english)) {
        if (!top.IsPopup()) continue;  // the resource's separators between the popups
        AddItems(*bar_->addMenu(ItemText(top.text)), top.items, loop, dialog);
    }
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar_);
    layout->addWidget(&kit);
    frame_->setMinimumSize(kit.minimumSize().width(), kit.minimumSize().height() + bar_->sizeHint().height());
}

MainFrame::~MainFrame()
{
    // The kit window deletes its own widget.
    if (kit_) {
        kit_->hide();
        kit_->setParent(nullptr);
    }
    delete frame_;
}
