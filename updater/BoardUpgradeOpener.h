#pragma once
// The opener the main window's upgrade thread runs: the upgrade dialog made on the UI thread with
// what the window handed over, run modally, then destroyed.
#include "mainwindow/CQuenlo.h"
#include "platform/ui/Prompts.h"
#include "updater/CBoardUpgradeDlg.h"

// `adjust` (tests) may change the bindings before the dialog is made; `made` is told the dialog
// while it runs.
CQuenlo::BoardUpgradeOpener MakeBoardUpgradeOpener(platform::ui::UiLoop& loop, platform::ui::UiPrompts* prompts,
                                                   SoftwareUpgradeHost software,
                                                   std::function<void(BoardUpgradeBindings&)> adjust = {},
                                                   std::function<void(CBoardUpgradeDlg*)> made = {});

// The program's own opener: a software upgrade runs the window's close steps before the update
// tool takes over.
CQuenlo::BoardUpgradeOpener MakeBoardUpgradeOpener(CQuenlo& window, platform::ui::UiLoop& loop,
                                                   platform::ui::UiPrompts* prompts);
