/*
 * Turns calls from any thread into UiCommand records on one queue, and keeps two side tables that
 * workers can read at once: shadow texts by row id and job rows by name. A new row goes through
 * PostAddListItem, which makes it resolvable before it is in the list; PostSetListText then stores
 * texts that GetTaskNameW can read back once the row is listed. Where both locks are held
 * together, the UI command lock is taken before the job-row lock, and new code must keep that
 * order to avoid a deadlock.
 */
#include "platform/ui/UiCommandQueue.h"

using platform::ui::ModelLock;
using platform::ui::UiList;
using platform::ui::UiListRow;

UiCommandQueue::UiCommandQueue(platform::ui::UiWindowModel& window, std::u16string taskListName)
    : window_(window), taskListName_(std::move(taskListName)) {}

bool UiCommandQueue::PostCommand(UiCommand command) {
  // RunQueuedUiCommands holds this lock for its whole batch, so a worker posting meanwhile waits
  // here. Callers such as PostSetListText already hold it, so it must allow re-entry.
  std::lock_guard<ModelLock> guard(Lock());
  queue_.push_back(std::move(command));
  return true;
}

size_t UiCommandQueue::QueuedCount() const {
  std::lock_guard<ModelLock> guard(Lock());
  return queue_.size();
}

// Looked up by name on each call, not cached, so callers have to handle null.
UiList* UiCommandQueue::TaskList() const { return window_.Find<UiList>(taskListName_); }

bool UiCommandQueue::EnableControl(UiControl* control, bool enable) {
  if (control == nullptr) return true;
  UiCommand command;
  command.command = "enable";
  // Only the id is kept: the pointer must be valid during this call, but the control may be gone
  // by the time the command runs.
  command.control = control->GetId();
  command.enabled = enable;
  return PostCommand(std::move(command));
}

bool UiCommandQueue::EnableControlByName(std::u16string name, bool enable) {
  // Held from the lookup until the id is read, so the UI thread cannot remove the control in
  // between.
  std::lock_guard<ModelLock> guard(Lock());
  return EnableControl(window_.FindControl(name), enable);
}

void UiCommandQueue::SetControlEnabled(std::u16string name, bool enable) {
  EnableControlByName(std::move(name), enable);
}

bool UiCommandQueue::PostSetVisible(UiControl* control, bool visible) {
  if (control == nullptr) return true;
  UiCommand command;
  command.command = "setvisible";
  command.control = control->GetId();
  command.visible = visible;
  return PostCommand(std::move(command));
}

bool UiCommandQueue::PostSetText(UiControl* control, std::u16string text) {
  if (control == nullptr) return true;
  UiCommand command;
  command.command = "settext";
  command.control = control->GetId();
  command.text = std::move(text);
  return PostCommand(std::move(command));
}

bool UiCommandQueue::PostSetToolTip(UiControl* control, std::u16string text) {
  if (control == nullptr) return true;
  UiCommand command;
  command.command = "settooltip";
  command.control = control->GetId();
  command.text = std::move(text);
  return PostCommand(std::move(command));
}

bool UiCommandQueue::PostSetBkColor(UiControl* control, uint32_t colour) {
  if (control == nullptr) return true;
  UiCommand command;
  command.command = "setbkcolor";
  command.control = control->GetId();
  command.colour = colour;
  return PostCommand(std::move(command));
}

bool UiCommandQueue::PostSetListText(RowId row, int32_t column, std::u16string text) {
  if (row == 0) return true;
  std::lock_guard<ModelLock> guard(Lock());
  UiCommand command;
  command.command = "setlisttext";
  command.control = row;
  command.column = column;
  command.text = text;
  // Resolve also finds a row whose add is still queued. Such a row gets index -1, which passes
  // Execute's check against the list's count, so its text is not dropped for being early.
  const auto* element = dynamic_cast<const UiListRow*>(Resolve(row));
  command.row = element != nullptr ? element->GetIndex() : -1;
  command.rowCount = GetTaskCount();
  // Replaces the column's earlier text, so readers get the newest one even while older commands
  // wait. It comes after the copy into the command because it moves the text away.
  shadow_[row][column] = std::move(text);
  return PostCommand(std::move(command));
}

bool UiCommandQueue::PostSetListSelect(RowId row) {
  if (row == 0) return true;
  UiCommand command;
  command.command = "setlistselect";
  command.control = row;
  return PostCommand(std::move(command));
}

bool UiCommandQueue::PostListUnselectAll() {
  UiCommand command;
  // The command has no target, so its control id stays 0; Execute handles this name before it
  // rejects commands that resolve to nothing.
  command.command = "alllistunselect";
  return PostCommand(std::move(command));
}

bool UiCommandQueue::PostAddListItem(std::shared_ptr<UiListRow> row) {
  if (!row) return true;
  std::lock_guard<ModelLock> guard(Lock());
  // Done before row is moved into the command. The entry is weak because the queued command keeps
  // the row alive; Execute erases it when it runs the add.
  pendingRows_[row->GetId()] = row;
  UiCommand command;
  command.command = "addlistitem";
  command.control = row->GetId();
  command.newRow = std::move(row);
  return PostCommand(std::move(command));
}

bool UiCommandQueue::PostSetAttribute(UiControl* control, std::u16string name, std::u16string value) {
  if (control == nullptr) return true;
  UiCommand command;
  command.command = "setattribute";
  command.control = control->GetId();
  command.attributeName = std::move(name);
  command.attributeValue = std::move(value);
  return PostCommand(std::move(command));
}

bool UiCommandQueue::PostRemoveAllListItems() {
  UiCommand command;
  // Running this empties the list only; the job-row map and shadow texts stay until
  // ClearJobRowIndex.
  command.command = "removealllistitem";
  return PostCommand(std::move(command));
}

bool UiCommandQueue::RemoveJobRow(const std::string& name) {
  // The id is fetched first because ForgetJobRow erases the mapping. From then on a second call
  // for the same name queues nothing, although the row stays in the list until the command runs.
  const RowId row = FindTaskListItem(name);
  if (row == 0) return true;
  ForgetJobRow(name);
  UiCommand command;
  command.command = "removelistitem";
  command.control = row;
  return PostCommand(std::move(command));
}

void UiCommandQueue::RegisterJobRow(const std::string& name, RowId row) {
  std::lock_guard<std::recursive_mutex> guard(jobRowLock_);
  jobRows_[name] = row;
}

void UiCommandQueue::ForgetJobRow(const std::string& name) {
  // The shadow texts are guarded by the UI command lock alone, taken before the job-row lock.
  std::lock_guard<ModelLock> commandGuard(Lock());
  std::lock_guard<std::recursive_mutex> guard(jobRowLock_);
  auto it = jobRows_.find(name);
  if (it == jobRows_.end()) return;
  // Needs the id in the map entry, so it comes before that entry is erased.
  shadow_.erase(it->second);
  jobRows_.erase(it);
}

void UiCommandQueue::ClearJobRowIndex() {
  std::lock_guard<ModelLock> commandGuard(Lock());
  std::lock_guard<std::recursive_mutex> guard(jobRowLock_);
  jobRows_.clear();
  shadow_.clear();
}

UiCommandQueue::RowId UiCommandQueue::FindTaskListItem(std::string name) const {
  std::lock_guard<std::recursive_mutex> guard(jobRowLock_);
  auto it = jobRows_.find(name);
  return it == jobRows_.end() ? 0 : it->second;
}

int32_t UiCommandQueue::GetTaskCount() const {
  std::lock_guard<ModelLock> guard(Lock());
  const UiList* list = TaskList();
  return list != nullptr ? list->GetCount() : 0;
}

int32_t UiCommandQueue::GetSelectedTaskIndex() const {
  std::lock_guard<ModelLock> guard(Lock());
  const UiList* list = TaskList();
  return list != nullptr ? list->GetCurSel() : -1;
}

std::u16string UiCommandQueue::GetTaskNameW(int32_t index) const {
  std::lock_guard<ModelLock> commandGuard(Lock());
  std::lock_guard<std::recursive_mutex> guard(jobRowLock_);
  const UiList* list = TaskList();
  const UiListRow* row = list != nullptr ? list->GetItemAt(index) : nullptr;
  if (row == nullptr) return {};
  // The index refers to the list as it is now, but the text is the last one queued: if the row
  // shows "A" and "B" is waiting, this gives "B".
  auto texts = shadow_.find(row->GetId());
  if (texts == shadow_.end()) return {};
  auto text = texts->second.find(1);
  return text == texts->second.end() ? std::u16string() : text->second;
}
