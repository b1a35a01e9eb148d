#pragma once
// Adding PRN files to the job list (the "add job" commands): the open-file dialog with several
// files selectable, the header and resolution checks, the preview worker, the row and the saved
// list. Runs on the UI thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boardlink/records/JobRecords.h"
#include "mainwindow/joblist/JobHeaderReader.h"
#include "mainwindow/joblist/JobRows.h"
#include "platform/os/WideString.h"
#include "platform/ui/FileDialogs.h"

class JobAdder {
public:
    static constexpr size_t kSelectionChars = 130000;

    struct Services {
        std::function<bool()> patternPrinting;
        std::function<PrinterResolution()> printerResolution;
        std::function<void(const PreviewRequest&)> startPreview;
        // The open-file dialog (the prompt service); the answer may name several files.
        std::function<std::optional<WString>(const FilePromptRequest&)> askForFile;
    };

    JobAdder(JobViewContext& context, JobRows& rows, Services services)
        : c_(context), rows_(rows), s_(std::move(services))
    {
    }

    void AddPrintJobs();
    // One path of the selection; true when the job was listed.
    bool AddPrintJob(const std::string& path);

    // The paths of a dialog answer: one full path, or a folder followed by file names, separated
    // by zero characters (several files chosen).
    static std::vector<std::string> SelectedPaths(const WString& answer);

private:
    JobViewContext& c_;
    JobRows& rows_;
    Services s_;
};
