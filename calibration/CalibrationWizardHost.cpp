/*
 * Builds the calibration wizard on request and owns the single instance. Each opening first closes
 * the wizard that exists, then calls the source functions afresh, hands their values to a new
 * window and creates it. The registry is held by reference and has to outlive the host.
 */
#include "calibration/CalibrationWizardHost.h"

#include "shell/MainDialogRequests.h"

using namespace platform::ui;

CalibrationWizardHost::CalibrationWizardHost(Sources sources, const CalibrationPageRegistry& registry)
    : sources_(std::move(sources)), registry_(registry) {}

CalibrationWizardHost::~CalibrationWizardHost() { wizard_.reset(); }

void CalibrationWizardHost::RegisterRequests(MainDialogRequests& requests) {
    // The handler keeps this pointer, so the host must outlive any dispatch of the request.
    requests.Register(request::kCalibrationWizard, [this](uintptr_t, intptr_t) -> intptr_t {
        ShowCalibrationWnd();
        return 0;
    });
}

void CalibrationWizardHost::DestroyWizard() {
    if (!wizard_) return;
    // OnClose comes first, while the window and its pages still exist; the object is freed last
    // because both calls need it.
    wizard_->OnClose();
    wizard_->DestroyWindow();
    wizard_.reset();
}

void CalibrationWizardHost::ShowCalibrationWnd() {
    DestroyWizard();
    if (sources_.log) sources_.log("ShowCalibrationWnd");
    // An unset source counts as 0 here and as an empty list below, so a host with few sources can
    // still open the wizard.
    const auto number = [](const std::function<int()>& f) { return f ? f() : 0; };
    const auto list = [](const std::function<std::vector<int>()>& f) { return f ? f() : std::vector<int>(); };
    wizard_ = std::make_unique<CCalibrationMfcWnd>(
        *sources_.loop, registry_, sources_.vsdMap ? sources_.vsdMap() : std::map<std::string, std::vector<double>>(),
        number(sources_.modelHeadCount), number(sources_.bandHeight));
    CCalibrationMfcWnd& w = *wizard_;
    // The setters all run before Create, so the values are in place when the window is made.
    w.SetLanguage(sources_.language);
    // The fallback is 1, not 0, the same as the default in CalibrationPageContext.
    w.SetGroupCount(sources_.groupCount ? sources_.groupCount() : 1);
    w.SetDataSocketMap(list(sources_.dataSocketMap));
    w.SetColorNames(sources_.colorNames ? sources_.colorNames() : std::vector<std::string>());
    w.SetRequestWindow(sources_.mainDialog);
    w.BindMessages(sources_.codec, sources_.messages);
    w.SetBoards(sources_.boards ? sources_.boards() : std::vector<Cwinpcap*>());
    w.SetPrintingTest(sources_.printing);
    w.SetBoardHeadCounts(list(sources_.boardHeadCounts));
    if (!w.Create()) {
        if (sources_.log) sources_.log("ShowCalibrationWnd: " + w.GetLastError());
        // After a failed Create no half-made wizard stays behind: Wizard() returns null and the
        // next request starts from nothing.
        wizard_.reset();
    }
}
