#pragma once
// Enters the ink statistics page as page 10 ("Ink quantity") of the setup wizard.
class WizardPageRegistry;

void RegisterInkWizardPage(WizardPageRegistry& registry);
