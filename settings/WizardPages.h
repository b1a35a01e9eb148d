#pragma once
// The pages of the setup wizard come from a registry, because the dialogs that make some of them
// (calibration, history) lie above this folder. Each folder registers a factory for its page
// numbers; a page number without a factory shows an empty page under its title.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "boardlink/cleaning/CleanTable.h"
#include "platform/ui/Dialog.h"

class CMessageInfoBase;
namespace platform::ui {
class UiPrompts;
}

// What the wizard was given for its pages.
struct WizardPageContext {
    platform::ui::UiLoop* loop = nullptr;
    platform::ui::UiPrompts* prompts = nullptr;
    int modelHeadCount = 0;
    int totalHeadCount = 0;
    int headGroupCount = 1;
    std::vector<std::u16string> colourNames;
    std::string vsdNames;  // the VSD table's names joined by ';'
    CleanProcedureTable* cleanTable = nullptr;
    bool* cleanSaveFlag = nullptr;
};

// One built page. `base` is the dialog's parameter base; the hooks are optional.
struct WizardPage {
    std::unique_ptr<platform::ui::Dialog> dialog;
    CMessageInfoBase* base = nullptr;
    // Between the owner window and the message binding (the cleaning page's printing flag).
    std::function<void()> beforeMessages;
    // After the common binding (head-group count, cleaning table and save flag).
    std::function<void()> afterMessages;
    // On every ShowPage of this page, built or not (the cleaning page refills its step list).
    std::function<void()> onShow;
    // "Ink quantity" pressed while this page is the ink page: reload its figures.
    std::function<void()> onInkQuantity;
};

template <class Page>
WizardPage MakeWizardPage(std::unique_ptr<Page> page) {
    WizardPage out;
    out.base = page.get();
    out.dialog = std::move(page);
    return out;
}

using WizardPageFactory = std::function<WizardPage(const WizardPageContext& context)>;

// Page numbers of the wizard.
enum WizardPageNumber : int {
    kWizardPrintPage = 0, kWizardMotorPage, kWizardOtherPage, kWizardCleanPage, kWizardInkOrderPage,
    kWizardMoveTestPage, kWizardMaterialPage, kWizardIoTestPage, kWizardSensorPage, kWizardMoisturePage,
    kWizardInkQuantityPage, kWizardPageCount
};

// Header-only, so a folder registers its page without linking this folder's library.
class WizardPageRegistry {
public:
    // The registry the program's wizard uses; each folder fills it at start-up.
    static WizardPageRegistry& Program() {
        static WizardPageRegistry registry;
        return registry;
    }

    // A later factory for the same page replaces the earlier one.
    void Register(int page, WizardPageFactory factory) {
        std::lock_guard<std::mutex> hold(lock_);
        factories_[page] = std::move(factory);
    }
    // Empty when the page has no factory.
    WizardPageFactory Find(int page) const {
        std::lock_guard<std::mutex> hold(lock_);
        const auto it = factories_.find(page);
        return it != factories_.end() ? it->second : WizardPageFactory();
    }

private:
    mutable std::mutex lock_;
    std::map<int, WizardPageFactory> factories_;
};

// Pages 2 (other options) and 8 (sensors) of this folder.
void RegisterSettingsPages(WizardPageRegistry& registry);
