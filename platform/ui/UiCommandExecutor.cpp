// The executor of the deferred UI commands: runs on the UI thread at every kit timer tick.
#include "platform/ui/UiCommandQueue.h"

using platform::ui::ModelLock;
using platform::ui::UiList;
using platform::ui::UiListRow;

void UiCommandQueue::RunQueuedUiCommands() {
  window_.CheckChange("RunQueuedUiCommands");
  std::lock_guard<ModelLock> guard(Lock());
  std::vector<UiCommand> batch;
  batch.swap(queue_);
  for (const UiCommand& command : batch) Execute(command);
}

UiCommandQueue::UiControl* UiCommandQueue::Resolve(platform::ui::ControlId id) const {
  if (id == 0) return nullptr;
  if (UiControl* control = window_.FindControlById(id)) return control;
  auto pending = pendingRows_.find(id);
  return pending != pendingRows_.end() ? pending->second.lock().get() : nullptr;
}

void UiCommandQueue::UncheckAllRows(UiList& list) {
  for (const auto& entry : jobRows_) {
    if (auto* row = dynamic_cast<UiListRow*>(window_.FindControlById(entry.second))) row->SetCheck(false);
  }
  if (auto* checkAll = list.GetHeaderItem(0)) checkAll->SetCheck(false);
}

void UiCommandQueue::Execute(const UiCommand& command) {
  const std::string& name = command.command;
  UiControl* control = Resolve(command.control);
  UiList* list = TaskList();
  auto* row = dynamic_cast<UiListRow*>(control);

  if (name == "addlistitem") {
    pendingRows_.erase(command.control);
    if (list == nullptr || !command.newRow) return;
    if (list->Add(command.newRow)) command.newRow->SetAttribute(u"style", u"listex_item_style");
    // Texts posted for the row before its add was posted found no row when a tick ran them in
    // between: the row takes the latest of each column now.
    auto texts = shadow_.find(command.control);
    if (texts != shadow_.end()) {
      for (const auto& [column, text] : texts->second) command.newRow->SetText(column, text);
    }
    return;
  }
  if (name == "alllistunselect" || name == "removealllistitem") {
    if (list == nullptr) return;
    std::lock_guard<std::recursive_mutex> rows(jobRowLock_);
    if (name == "alllistunselect") {
      UncheckAllRows(*list);
    } else {
      list->RemoveAll();
    }
    return;
  }
  // Every other command names a control or row that must still exist.
  if (control == nullptr) return;

  if (name == "enable") {
    control->SetEnabled(command.enabled);
  } else if (name == "setvisible") {
    control->SetVisible(command.visible);
  } else if (name == "settext") {
    control->SetText(command.text);
  } else if (name == "settooltip") {
    control->SetToolTip(command.text);
  } else if (name == "setbkcolor") {
    control->SetBkColor(command.colour);
  } else if (name == "setattribute") {
    control->SetAttribute(command.attributeName, command.attributeValue);
  } else if (name == "setlisttext") {
    if (row != nullptr && list != nullptr && command.row < list->GetCount()) row->SetText(command.column, command.text);
  } else if (name == "setlistselect") {
    if (list == nullptr || row == nullptr || row->GetOwner() != list) return;
    for (int i = 0; i < list->GetCount(); ++i) list->GetItemAt(i)->Select(list->GetItemAt(i) == row);
    // As a click on the row: the window shows the selected job. Queued, so its handlers run
    // after this batch and outside the model lock.
    window_.SendNotify(list, "itemselect", static_cast<uintptr_t>(row->GetIndex()), 0, true);
  } else if (name == "removelistitem") {
    if (list == nullptr || row == nullptr || row->GetOwner() != list) return;
    std::lock_guard<std::recursive_mutex> rows(jobRowLock_);
    for (int i = 0; i < list->GetCount(); ++i) list->GetItemAt(i)->Select(false);
    UncheckAllRows(*list);
    row->SetCheck(false);
    list->Remove(row);
  }
  // Any other name does nothing.
}
