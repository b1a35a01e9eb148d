/*
 * Copies printer settings from the parameter store into public fields of the canvas, which keeps
 * these values until the next call.
 */
#include "boardlink/records/CanvasPrinterSettings.h"

#include "boardlink/records/CDrawCanvas.h"
#include "boardlink/store/CParamStore.h"

void ApplyCanvasPrinterSettings(CParamStore& store, CDrawCanvas& canvas)
{
    canvas.m_headCount = store.GetWorkHeadCount();
    canvas.m_colorNames = store.GetColorNames();
    canvas.m_is8C1G = store.IsPrinterType8C1G() ? 1 : 0;
}

WString ApplyWorkPrinterSettings(CParamStore& store, bool linkLost, const std::function<int()>& countHeads,
                                 MainWindowHeadCounts& out, CDrawCanvas& canvas)
{
    // This calls the four-argument overload, not itself. It runs before the canvas step, so the
    // canvas reads the store after that work is done.
    const WString text = ApplyWorkPrinterSettings(store, linkLost, countHeads, out);
    ApplyCanvasPrinterSettings(store, canvas);
    return text;
}

int RefreshCalibrationDotCode(CParamStore& store, CDrawCanvas& canvas)
{
    canvas.m_dotCode = store.GetCalibrationDotCode();
    return canvas.m_dotCode;
}
