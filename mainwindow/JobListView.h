#pragma once
// The main window's job list and its views, tied together: the list file (loaded when the window
// is built, saved when it goes and after every change), the task-list rows, the main preview
// control, the details panel with its preview workers, adding jobs and the job commands.
//
// Removing a job unbinds it from the main preview and forgets it as the current job before the
// record is freed, and deletes its first preview image.
#include <memory>
#include <string>
#include <utility>

#include "mainwindow/joblist/JobAdder.h"
#include "mainwindow/joblist/JobCommands.h"
#include "mainwindow/joblist/JobDetailsPanel.h"
#include "mainwindow/joblist/JobListFile.h"
#include "mainwindow/joblist/JobPreviewFiles.h"
#include "mainwindow/joblist/JobRows.h"
#include "mainwindow/joblist/PreviewControl.h"

class CQuenlo;

class JobListView {
public:
    static constexpr int kSaveFailedLogCode = 20131;

    explicit JobListView(CQuenlo& window);
    ~JobListView();
    JobListView(const JobListView&) = delete;
    JobListView& operator=(const JobListView&) = delete;

    JobViewContext& Context() { return context_; }
    JobRows& Rows() { return rows_; }
    JobDetailsPanel& Details() { return details_; }
    JobAdder& Adder() { return adder_; }
    JobCommands& Commands() { return commands_; }
    // The main preview pane (static mode); the skin builder places it.
    const std::shared_ptr<CPreviewUI>& MainPreview() const { return preview_; }

    // Saves "prn_files.txt" now; a failure is logged and returned.
    bool SaveJobListNow();
    // What the load of "prn_files.txt" found damaged (nothing when it was read whole), and the
    // operator's message about it in Chinese and English.
    const JobListDamage& LoadDamage() const { return loadDamage_; }
    static std::pair<std::string, std::string> DamageMessage(const JobListDamage& damage);

private:
    CQuenlo& window_;
    JobViewContext context_;
    std::shared_ptr<CPreviewUI> preview_;
    JobRows rows_;
    JobDetailsPanel details_;
    JobAdder adder_;
    JobCommands commands_;
    JobListDamage loadDamage_;
};
