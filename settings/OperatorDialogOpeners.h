#pragma once
// Opens the operator dialogs for the main dialog's requests. UI thread.
// 1124: the head voltage dialog; an accepted percentage is sent to every head on a worker, which
//       the next send and the destructor join, so two sends never overlap and none outlives the
//       opener.
// 1125: the flash spray dialog; its numbers go to the first board when it was accepted or the
//       codec holds unsent "EEPROM设置" changes (then the zeros of a cancelled dialog).
// 1235: the head temperature dialog, then the window takes the new temperature limits.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/store/MessageSet.h"
#include "platform/ui/Dialog.h"

class Cwinpcap;
class CMessageInfoBase;
class CQuenlo;
class Decode;
class MainDialogRequests;

class OperatorDialogOpeners {
public:
    struct Sources {
        platform::ui::UiLoop* loop = nullptr;
        platform::ui::WindowHandle mainDialog = 0;
        platform::ui::DialogLanguage language = platform::ui::DialogLanguage::Chinese;
        std::function<std::vector<Cwinpcap*>()> boards;
        Decode* codec = nullptr;
        const ::MessageMap* messages = nullptr;
        // Global data socket index of every head.
        std::function<std::vector<int>()> socketMap;
        // The voltage send to all heads (runs on the worker).
        std::function<bool(double percent)> applyVoltage;
        std::function<int()> modelHeadCount;
        std::function<std::vector<int>()> headsPerBoard;
        std::function<void()> refreshTemperatureLimits;
        std::function<bool()> hasUnsentSettings;
        std::function<bool(double seconds, double count, double frequencyHz)> sendSpray;
        // Puts the spray settings board 0 reports into the shared "闪喷参数" the dialog starts from.
        std::function<void()> refreshSprayReport;
    };

    // The main window's side of the sources. Without a voltage send 1124 is left to its earlier
    // handler.
    static Sources FromWindow(CQuenlo& window, platform::ui::UiLoop& loop, platform::ui::WindowHandle mainDialog);

    explicit OperatorDialogOpeners(Sources sources);
    ~OperatorDialogOpeners();
    OperatorDialogOpeners(const OperatorDialogOpeners&) = delete;
    OperatorDialogOpeners& operator=(const OperatorDialogOpeners&) = delete;

    void RegisterRequests(MainDialogRequests& requests);
    // Runs the dialog modally; the percentage sent, or -1 when cancelled.
    double OpenVoltageDialog();
    // True when the dialog's numbers were sent.
    bool OpenSprayDialog();
    void OpenTemperatureDialog();
    // The dialog of the modal run under way (none outside it).
    platform::ui::Dialog* Current() const { return current_; }
    // Waits for the voltage send under way.
    void WaitVoltageSent();

private:
    // Lends the dialog the main dialog, codec and boards, runs it modally.
    void Run(platform::ui::Dialog& dialog, CMessageInfoBase& base);

    Sources sources_;
    platform::ui::Dialog* current_ = nullptr;
    std::thread voltageWorker_;
};
