// The inputs of the head layout, read once from the store and the window.
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/OptionFiles.h"
#include "common/SwitchFile.h"
#include "printdata/RipDataQueue.h"
#include "printjob/routine/HeadLayoutSetup.h"
#include "printjob/routine/JobContext.h"
#include "printjob/routine/JobRoutineServices.h"
#include "printjob/routine/JobWindowState.h"

// Collects what the head layout needs from the store, the window and the job into one
// HeadLayoutInputs, which BuildHeadLayout then works from. Plain values are read at once; tables
// that depend on the chosen arrangement become callbacks, because the arrangement is known only
// once the layout is being built. The callbacks hold references to the store and the services, so
// the result must not outlive them. The read has side effects: it clears the two one-shot window
// flags, so a second call sees them false, and it stores the total head count back in the window.
HeadLayoutInputs ReadHeadLayoutInputs(JobRoutineServices& s, JobContext& job)
{
    CParamStore& store = s.Store();
    JobWindowState& w = s.Window();
    HeadLayoutInputs in;
    in.modelHeads = store.GetModelHeadCount();
    in.workHeads = store.GetWorkHeadCount();
    in.firstHead = store.GetFirstHeadIndex();
    in.jobHeads = int(w.jobHeadCount);
    in.headsPerGroup = int(store.GetHeadsPerGroup());
    in.bandHeight = int(s.BandHeight());
    in.scaledYDpi = w.scaledYDpi;
    // Without a task the dpi is 0, which makes BuildHeadLayout's v come out as 0 and so rules out
    // the interleaved arrangements.
    in.xDpi = job.task != nullptr ? int(job.task->header.xDpi) : 0;
    in.pattern = job.pattern;
    in.patternUsesJobLayout = w.patternUsesJobLayout.load();
    in.patternNoRowOffsets = w.patternNoRowOffsets.load();
    in.patternInkByGroup = w.patternInkByGroup.load();
    // One-shot requests: taken and cleared.
    in.copyBidirOffsets = w.copyBidirOffsets.exchange(false);
    in.zeroRowOffsets = w.zeroRowOffsets.exchange(false);
    // Any non-zero stack mode counts as stacking; the layout does not tell the modes apart.
    in.stacking = s.GetHeadStackMode() != 0;
    in.groupCount = store.GetGroupCount();
    in.colourCount = store.GetColorCount();
    in.featherTypeIndex = store.GetFatherTypeIndex();
    in.groupSpacingOffset = store.GetGroupSpacingOffset();
    in.type8C4G = store.IsPrinterType8C4G();
    in.type8C1G = store.IsPrinterType8C1G();
    in.typeHd = store.IsPrinterTypeHd();
    in.eightSpChannels = store.HasEightSpChannels();
    in.newHeadBoard = store.IsNewHeadBoardVersion();
    in.fan8H4G = store.IsPrinterType8H4GFan();
    in.fan6H3G = store.IsPrinterType6H3GFan();
    in.systemFlag9Off = IsSystemConfigFlag9Off();
    in.xPrintResolution = store.GetXPrintResolution();
    in.xResolution = store.GetXResolution();
    // Worked out from the resolution stored just above, so it has to follow that read.
    in.continueWidthBytes = GetContinueWidthBytes(in.xPrintResolution);
    in.centre = ReadCenterFile();
    in.pointType = store.GetPrinterPointType();
    in.nozzleColumns = store.GetNozzlesColCount();
    in.compensateColour = store.GetCompensateAdvancedModeColor();
    in.printerCount = store.GetPrinterCount();
    in.firstGroupOverlap = s.GetFirstGroupOverlap();
    in.workFlags = job.workHeads;
    in.headTable = store.BuildHeadTable();
    in.boardHeadCounts = store.GetHeadCounts();
    // After the head table: building it counts the heads of every board.
    in.totalHeadCount = store.GetTotalHeadCount();
    // A negative count would wrap to a huge unsigned number, so the window gets 0 instead; the
    // inputs keep the value as read.
    w.totalHeadCount = unsigned(std::max(in.totalHeadCount, 0));
    // Band frames carry each board's learned byte and its address word.
    for (Cwinpcap* link : s.Boards()) {
        // A null link or a negative learned byte gives 0xFF. An entry is pushed even for a null
        // link, so that index k stays board k in both lists.
        const int32_t learned = link != nullptr ? link->GetLearnedBoardByte() : -1;
        in.boardBytes.push_back(uint16_t(learned < 0 ? 0xFF : learned));
        in.addressWords.push_back(link != nullptr ? link->GetPcWord() : Cwinpcap::kDefaultPcWord);
    }
    in.markRows = s.GenerateMarkPrint(!job.pattern);
    in.ripQueue = &s.RipQueue();

    in.overlapT = [&store](int i) { return store.GetOverlapT(i); };
    in.overlapLeft = [&store](int i) { return store.GetOverlapLeft(i); };
    in.overlapRight = [&store](int i) { return store.GetOverlapRight(i); };
    in.groupOverlap = [&store](int i) { return store.GetGroupOverlap(i); };
    // Not a pure read: the store stays in the given mode afterwards. Arrangement calls this before
    // the later steps ask the store for head order data.
    in.interleaveTable = [&store](unsigned mode) {
        store.SetInterleaveMode(int(mode));
        const uint8_t* t = store.GetHeadInterleaveTable();
        // Copies the table, so the caller can resize its own without touching the store's; the
        // pointer must cover kHeadTableSize bytes.
        return std::vector<uint8_t>(t, t + CParamStore::kHeadTableSize);
    };
    in.grilleSpacing = [&store](bool headOrder, double* right, double* left, int count) {
        if (headOrder)
            store.GetGrilleSpacingInHeadOrder(right, left, count);
        else
            store.GetGrilleSpacing(right, left, count);
    };
    in.socketMap = [&store](bool headOrder) {
        return headOrder ? store.GetDataSocketMapInHeadOrder() : store.GetDataSocketMap();
    };
    in.inkSequence = [&store](HeadLayoutInputs::InkOrder order, int8_t* buffer, int heads, int first) {
        using O = HeadLayoutInputs::InkOrder;
        // Only the two group orders use first; the other three ignore it and fill from the head
        // count alone.
        switch (order) {
        case O::Plain: store.GetInkSequence(buffer, heads); break;
        case O::HeadOrder: store.GetInkSequenceInHeadOrder(buffer, heads); break;
        case O::Twice: store.GetInkSequenceTwice(buffer, heads); break;
        case O::ByGroup: store.GetInkSequenceByGroup(buffer, heads, first); break;
        case O::ForGroup: store.GetInkSequenceForGroup(buffer, heads, first); break;
        }
    };
    // The list of working heads is taken by value, so it can be moved on into the store call.
    in.horCalibration = [&store](bool interleaved, double* a, double* b, int heads, std::vector<int32_t> working) {
        if (interleaved)
            store.GetHorCalibrationListsInterleaved(a, b, heads, std::move(working));
        else
            store.GetHorCalibrationLists(a, b, heads, std::move(working));
    };
    in.log = [&s](int code, const char* text) { s.WriteLog(code, text); };
    return in;
}
