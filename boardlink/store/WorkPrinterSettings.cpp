/*
 * Has the store rebuild its head groups, range list and selected range, in that order, and only
 * then copies the resulting counts out, so that the window gets no stale ones.
 */
#include "boardlink/store/WorkPrinterSettings.h"

#include "boardlink/store/CParamStore.h"

WString ApplyWorkPrinterSettings(CParamStore& store, bool linkLost, const std::function<int()>& countHeads,
                                 MainWindowHeadCounts& out)
{
    store.UpdateHeadGroups();
    store.BuildWorkPrinterChoices();
    store.ApplyWorkPrinter();

    out.workHeadCount = store.GetWorkHeadCount();
    out.groupCount = store.GetGroupCount();
    out.headsPerGroup = store.GetHeadsPerGroup();
    out.printHeadCount = linkLost || !countHeads ? out.workHeadCount : countHeads();
    return store.GetWorkPrinterText();
}
