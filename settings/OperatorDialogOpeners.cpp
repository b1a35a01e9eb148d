/*
 * Opens the spray, temperature and voltage dialogs on request and passes their results to the
 * callbacks in sources_. An opener builds its dialog on the stack, Run binds it and shows it
 * modally, and the opener then reads the result from the closed but still living object. The
 * voltage is applied on a worker thread, one send at a time.
 */
#include "settings/OperatorDialogOpeners.h"

#include "settings/FlashSprayDlg.h"
#include "settings/HeadTempDlg.h"
#include "settings/HeadVoltageDlg.h"
#include "shell/MainDialogRequests.h"

OperatorDialogOpeners::OperatorDialogOpeners(Sources sources) : sources_(std::move(sources)) {}

// A std::thread destroyed while joinable ends the program, so the last send is waited for.
OperatorDialogOpeners::~OperatorDialogOpeners() { WaitVoltageSent(); }

void OperatorDialogOpeners::RegisterRequests(MainDialogRequests& requests)
{
    // Without a way to apply a voltage the request stays unregistered. The handlers keep this, so
    // the opener must outlive their use.
    if (sources_.applyVoltage)
        requests.Register(request::kVoltageDialog, [this](uintptr_t, intptr_t) -> intptr_t {
            OpenVoltageDialog();
            return 0;
        });
    requests.Register(request::kSprayDialog, [this](uintptr_t, intptr_t) -> intptr_t {
        OpenSprayDialog();
        return 0;
    });
    requests.Register(request::kTemperatureDialog, [this](uintptr_t, intptr_t) -> intptr_t {
        OpenTemperatureDialog();
        return 0;
    });
}

// Callers pass one object twice, once for each of its two base classes. Everything is bound before
// DoModal, as the dialog may need it while initialising.
void OperatorDialogOpeners::Run(platform::ui::Dialog& dialog, CMessageInfoBase& base)
{
    dialog.SetLanguage(sources_.language);
    base.SetOwnerWindow(sources_.mainDialog);
    base.BindMessages(sources_.codec, sources_.messages);
    base.SetBoards(sources_.boards ? sources_.boards() : std::vector<Cwinpcap*>());
    current_ = &dialog;
    dialog.DoModal();
    current_ = nullptr;
}

bool OperatorDialogOpeners::OpenSprayDialog()
{
    if (!sources_.loop)
        return false;
    if (sources_.refreshSprayReport)
        sources_.refreshSprayReport();
    CSparyConfigWnd dialog(*sources_.loop);
    Run(dialog, dialog);
    // Settings still unsent are sent even if the dialog was not accepted.
    const bool send = dialog.IsAccepted() || (sources_.hasUnsentSettings && sources_.hasUnsentSettings());
    if (!send || !sources_.sendSpray)
        return false;
    return sources_.sendSpray(dialog.GetInterval(), dialog.GetQuantity(), dialog.GetFrequency());
}

void OperatorDialogOpeners::OpenTemperatureDialog()
{
    if (!sources_.loop)
        return;
    CPrinterWendu dialog(*sources_.loop, sources_.modelHeadCount ? sources_.modelHeadCount() : 0,
                         sources_.headsPerBoard ? sources_.headsPerBoard() : std::vector<int>(),
                         sources_.socketMap ? sources_.socketMap() : std::vector<int>());
    Run(dialog, dialog);
    // Done however the dialog was closed.
    if (sources_.refreshTemperatureLimits)
        sources_.refreshTemperatureLimits();
}

double OperatorDialogOpeners::OpenVoltageDialog()
{
    if (!sources_.loop)
        return -1;
    CPrinterVoltageConfig dialog(*sources_.loop);
    dialog.SetDataSocketMap(sources_.socketMap ? sources_.socketMap() : std::vector<int>());
    Run(dialog, dialog);
    const double percent = dialog.GetResult();
    // A negative result means there is nothing to apply; 0 is a value and is sent.
    if (percent < 0 || !sources_.applyVoltage)
        return percent;
    // Assigning to a joinable thread would end the program. The wait also keeps two sends in
    // order, though it holds the caller until the earlier one is done.
    WaitVoltageSent();
    // The callback and the value are copied in, so the thread uses neither the dialog nor this
    // object.
    voltageWorker_ = std::thread([apply = sources_.applyVoltage, percent] { apply(percent); });
    return percent;
}

void OperatorDialogOpeners::WaitVoltageSent()
{
    // False before the first send and after a join, so repeated calls do nothing.
    if (voltageWorker_.joinable())
        voltageWorker_.join();
}
