#pragma once
// Request 1127 of the main dialog: the calibration wizard that exists is closed (its nozzle-omit
// table saved), destroyed and deleted, then a new one is built and opened on the step page, so
// every opening reads its values anew. UI thread.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boardlink/store/MessageSet.h"
#include "calibration/CCalibrationMfcWnd.h"
#include "calibration/CalibrationPages.h"

class Cwinpcap;
class CQuenlo;
class Decode;
class MainDialogRequests;

class CalibrationWizardHost {
public:
    // What the main dialog and the main window lend the wizard; unset functions give empty values.
    struct Sources {
        platform::ui::UiLoop* loop = nullptr;
        platform::ui::WindowHandle mainDialog = 0;  // target of the requests
        platform::ui::DialogLanguage language = platform::ui::DialogLanguage::Chinese;
        Decode* codec = nullptr;
        const ::MessageMap* messages = nullptr;
        std::function<std::map<std::string, std::vector<double>>()> vsdMap;
        std::function<int()> modelHeadCount;
        std::function<int()> bandHeight;
        std::function<int()> groupCount;
        std::function<std::vector<int>()> dataSocketMap;
        std::function<std::vector<std::string>()> colorNames;
        std::function<std::vector<Cwinpcap*>()> boards;
        std::function<bool()> printing;
        std::function<std::vector<int>()> boardHeadCounts;
        std::function<void(const std::string&)> log;
    };
    static Sources FromWindow(CQuenlo& window, platform::ui::UiLoop& loop, platform::ui::WindowHandle mainDialog);

    explicit CalibrationWizardHost(Sources sources,
                                   const CalibrationPageRegistry& registry = CalibrationPageRegistry::Program());
    ~CalibrationWizardHost();
    CalibrationWizardHost(const CalibrationWizardHost&) = delete;
    CalibrationWizardHost& operator=(const CalibrationWizardHost&) = delete;

    // 1127.
    void ShowCalibrationWnd();
    void RegisterRequests(MainDialogRequests& requests);
    CCalibrationMfcWnd* Wizard() const { return wizard_.get(); }

private:
    void DestroyWizard();

    Sources sources_;
    const CalibrationPageRegistry& registry_;
    std::unique_ptr<CCalibrationMfcWnd> wizard_;
};
