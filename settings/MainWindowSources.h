#pragma once
// What every opener of the main window's dialogs lends them first: the UI loop, the main dialog
// (target of the requests), the program's language, and the shared codec and message map.
#include "common/LangText.h"
#include "mainwindow/CQuenlo.h"
#include "platform/ui/Dialog.h"

template <class Sources>
void FillMainWindowSources(Sources& s, CQuenlo& window, platform::ui::UiLoop& loop, platform::ui::WindowHandle mainDialog)
{
    s.loop = &loop;
    s.mainDialog = mainDialog;
    s.language = g_englishMode.load() ? platform::ui::DialogLanguage::English : platform::ui::DialogLanguage::Chinese;
    s.codec = window.Messages().GetCodec();
    s.messages = window.Messages().GetMap();
}
