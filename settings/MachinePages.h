#pragma once
// Pages 0 (print commands), 1 (motors) and 4 (ink order) of the setup wizard.
class WizardPageRegistry;

void RegisterMachinePages(WizardPageRegistry& registry);
