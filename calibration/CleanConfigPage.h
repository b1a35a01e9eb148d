#pragma once
// Page 3 of the setup wizard, the cleaning procedure editor, registered from this folder.
#include "settings/WizardPages.h"

void RegisterCleanConfigPage(WizardPageRegistry& registry);
