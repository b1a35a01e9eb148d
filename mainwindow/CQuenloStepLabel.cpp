// The step label of a job: the step mark drawn on the window's canvas for the pass height of the
// first pass, taken in as PRN data that the engine lays into the passes after it.
#include "boardlink/records/CDrawCanvas.h"
#include "boardlink/store/CParamStore.h"
#include "mainwindow/CQuenlo.h"
#include "mainwindow/CQuenloJobRun.h"
#include "printdata/PrnLabel.h"
#include "printjob/convert/BitmapToPrn.h"
#include "printjob/convert/JobLabelDrawing.h"

void ViewOfPrnImage(const PrnImage& image, PrnLabel& label)
{
    label.enabled = image.present;
    label.mirror = image.mirror;
    label.bytesPerLine = image.bytesPerLine;
    label.width = image.width;
    label.height = image.height;
    label.data = image.data;
}

const PrnLabel* MakeStepLabel(CQuenlo& window, PrnImage& image, PrnLabel& label, int rows, int width)
{
    CParamStore& store = window.Store();
    const int n = store.MapNozzleAcrossGroups(rows);
    std::lock_guard<std::mutex> hold(window.CanvasLock());
    CDrawCanvas& canvas = window.Canvas();
    canvas.SetScale(CDrawCanvas::ScaleForResolution(int(store.GetXPrintResolution())));
    const int w = width != 0 ? width : int(store.GetStepCalibrationWidth());
    const int h = CQuenlo::kPatternBandHeight * int(window.JobWindow().jobHeadCount);
    canvas.CreateBitmap(w, h, true);
    DrawStepMark(canvas, n, store.GetStepColor());
    if (!canvas.m_bitmap || !AttachPrnBuffer(image, BitmapToPrnBuffer(*canvas.m_bitmap, 360, 1200)))
        return nullptr;
    ViewOfPrnImage(image, label);
    return &label;
}
