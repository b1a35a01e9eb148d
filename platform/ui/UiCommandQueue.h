#pragma once
// The deferred UI commands of a kit window: worker threads (and the UI thread's own handlers)
// queue UiCommand records under the UI command lock; the UI thread carries them out in order on
// its kit timer (RunQueuedUiCommands). The UI command lock is the window's model lock, so a
// worker that reads the task list under it sees a list that no command is changing.
//
// Also here: the shadow copy of the task-list texts (row -> column -> text, written when a
// column text is queued, so workers read what they wrote before the UI thread has shown it),
// the job-row map (job name -> row, under the job-row lock) and the task-list accessors.
// Rows are addressed by their id, stable for the row's life and never reused; every command is
// checked against the rows that exist when it runs.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/TextCodec.h"
#include "platform/ui/UiCommand.h"
#include "platform/ui/UiList.h"
#include "platform/ui/UiWindowModel.h"

class UiCommandQueue {
 public:
  using UiControl = platform::ui::UiControl;
  using RowId = platform::ui::ControlId;  // 0 is no row

  explicit UiCommandQueue(platform::ui::UiWindowModel& window, std::u16string taskListName = u"task_list");

  platform::ui::ModelLock& Lock() const { return window_.Lock(); }
  std::recursive_mutex& JobRowLock() const { return jobRowLock_; }
  platform::ui::UiWindowModel& Window() const { return window_; }

  // --- posting (any thread; a null control or row 0 queues nothing; all return true) ---
  // Queues a record as it stands (the job removal queues its list commands this way).
  bool PostCommand(UiCommand command);
  bool EnableControl(UiControl* control, bool enable);
  bool EnableControlByName(std::u16string name, bool enable);
  void SetControlEnabled(std::u16string name, bool enable);
  bool PostSetVisible(UiControl* control, bool visible);
  bool PostSetText(UiControl* control, std::u16string text);
  bool PostSetToolTip(UiControl* control, std::u16string text);
  bool PostSetBkColor(UiControl* control, uint32_t colour);
  // Also keeps the text as the row's shadow text of that column.
  bool PostSetListText(RowId row, int32_t column, std::u16string text);
  bool PostSetListSelect(RowId row);
  bool PostListUnselectAll();
  bool PostAddListItem(std::shared_ptr<platform::ui::UiListRow> row);
  bool PostSetAttribute(UiControl* control, std::u16string name, std::u16string value);
  bool PostRemoveAllListItems();
  // Queues "removelistitem" for the job's row and forgets the row; nothing when the job has
  // no row.
  bool RemoveJobRow(const std::string& name);

  // --- job-row map ---
  void RegisterJobRow(const std::string& name, RowId row);
  void ForgetJobRow(const std::string& name);
  void ClearJobRowIndex();
  RowId FindTaskListItem(std::string name) const;

  // --- task-list accessors (any thread) ---
  int32_t GetTaskCount() const;
  int32_t GetSelectedTaskIndex() const;
  // The shadow text of column 1 of the row at the index; empty when there is none.
  std::u16string GetTaskNameW(int32_t index) const;
  std::string GetTaskName(int32_t index) const { return platform::Utf16ToUtf8(GetTaskNameW(index)); }

  // The job of the selected row, found by its name in the job list (any type offering
  // FindTaskW(name) -> index and GetTask(index) -> record pointer). With no selection: null and
  // current stays; otherwise the result (null when no job has the name) becomes current.
  template <typename JobListT, typename TaskT>
  TaskT* GetSelectedTask(JobListT& jobs, TaskT*& current) const {
    const int32_t index = GetSelectedTaskIndex();
    if (index < 0) return nullptr;
    current = jobs.GetTask(jobs.FindTaskW(GetTaskNameW(index)));
    return current;
  }

  // --- executor (UI thread) ---
  // Carries out every queued command in order and empties the queue. Commands queued while it
  // runs (only the UI thread can, the lock is held) wait for the next run.
  void RunQueuedUiCommands();
  size_t QueuedCount() const;

 private:
  platform::ui::UiList* TaskList() const;
  void Execute(const UiCommand& command);
  void UncheckAllRows(platform::ui::UiList& list);
  UiControl* Resolve(platform::ui::ControlId id) const;

  platform::ui::UiWindowModel& window_;
  const std::u16string taskListName_;
  std::vector<UiCommand> queue_;                                // under the UI command lock
  std::map<RowId, std::map<int32_t, std::u16string>> shadow_;  // under the UI command lock
  // Rows whose "addlistitem" is queued but has not run: commands queued for them meanwhile
  // still find them (under the UI command lock).
  std::map<RowId, std::weak_ptr<platform::ui::UiListRow>> pendingRows_;
  mutable std::recursive_mutex jobRowLock_;
  std::map<std::string, RowId> jobRows_;                       // under the job-row lock
};
