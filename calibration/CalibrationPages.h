#pragma once
// The pages of the calibration wizard come from a registry, so each page's folder (and tests)
// can enter its factory; a page number without one shows an empty page under its title.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class CMessageInfoBase;
class Cwinpcap;

// What the wizard hands its pages, copied when a page is made.
struct CalibrationPageContext {
    platform::ui::UiLoop* loop = nullptr;
    int modelHeadCount = 0;
    int bandHeight = 0;
    int groupCount = 1;
    std::map<std::string, std::vector<double>> vsdMap;
    std::vector<std::string> colorNames;  // UTF-8
    std::vector<int> dataSocketMap;
    std::vector<int> boardHeadCounts;
    std::vector<Cwinpcap*> boards;
};

// One built page; the hooks are optional.
struct CalibrationPage {
    std::unique_ptr<platform::ui::Dialog> dialog;
    CMessageInfoBase* base = nullptr;
    // "Config" pressed: the settings page re-reads its voltage rows at once.
    std::function<void()> refreshVoltages;
    // The wizard closes: the nozzle-omit page saves its table.
    std::function<void()> saveToJson;
};

template <class Page>
CalibrationPage MakeCalibrationPage(std::unique_ptr<Page> page) {
    CalibrationPage out;
    out.base = page.get();
    out.dialog = std::move(page);
    return out;
}

using CalibrationPageFactory = std::function<CalibrationPage(const CalibrationPageContext& context)>;

enum CalibrationPageNumber : int {
    kCalibrationStepPage = 0, kCalibrationMechanicalPage, kCalibrationHorizontalPage, kCalibrationColorPage,
    kCalibrationSettingsPage, kCalibrationNozzleOmitPage, kCalibrationPageCount
};

class CalibrationPageRegistry {
public:
    // The registry of the program's wizard; filled at start-up.
    static CalibrationPageRegistry& Program() {
        static CalibrationPageRegistry registry;
        return registry;
    }
    // A later factory for the same page replaces the earlier one.
    void Register(int page, CalibrationPageFactory factory) {
        std::lock_guard<std::mutex> hold(lock_);
        factories_[page] = std::move(factory);
    }
    CalibrationPageFactory Find(int page) const {
        std::lock_guard<std::mutex> hold(lock_);
        const auto it = factories_.find(page);
        return it != factories_.end() ? it->second : CalibrationPageFactory();
    }

private:
    mutable std::mutex lock_;
    std::map<int, CalibrationPageFactory> factories_;
};

// Pages 0 (step), 1 (mechanical), 4 (calibration settings) and 5 (nozzle omit) of this folder.
void RegisterCalibrationPages(CalibrationPageRegistry& registry);
