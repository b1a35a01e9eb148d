#pragma once
// Pages 6 (media), 7 (I/O test) and 9 (moisturising) of the setup wizard.
#include "settings/WizardPages.h"

void RegisterDevicePages(WizardPageRegistry& registry);
