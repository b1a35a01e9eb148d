// Media width measurement: the carriage sweeps once across the bed and the media sensor's edges
// give the media origin (x_orgin, mm) and the media width (m_material_width, encoder units).
#include <cstdio>
#include <string>

#include "boardlink/link/Cwinpcap.h"
#include "common/FrameValue.h"
#include "boardlink/motion/MachineState.h"
#include "boardlink/motion/MotionControl.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/store/MessageSet.h"
#include "codec/Decode.h"
#include "operations/procedures/MachineProcedures.h"
#include "operations/procedures/ProcedureFlags.h"

namespace {
// Multiplied by the resolution this gives the shortest span taken as media: at 720 it is about
// 14173 units.
constexpr double kMinMediaPerDpi = 19.68503937007874;  // 500 mm in inches

// Formats one or two numbers; a format with a single placeholder ignores b, and text beyond 127
// characters is cut.
std::string Format2(const char* format, double a, double b = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}
}  // namespace

void MachineProcedures::StartPaperWidthTest()
{
    if (host_.IsPaperPresent() && !host_.IsStoragePendulumOverLimit()) {
        // One measurement at a time.
        if (!MachineState::Claim(mediaThreadRunning_)) return;
        // Set before the thread starts, because the thread reads it to decide whether to disable
        // the toolbar.
        state_.toolbarProcedureRunning = 1;
        Log(0, "测纸开始");
        // Start refuses once a stop was requested. The body then never runs, so the claim is given
        // back here; otherwise later calls would return at the claim.
        if (!threads_.Start([this] { AutoMeasureMediaThread(); })) {
            mediaThreadRunning_ = 0;
            state_.toolbarProcedureRunning = 0;
        }
        return;
    }
    if (host_.IsStoragePendulumOverLimit())
        Show("储纸摆杆超限位,请检查!", "Storage pendulum rod out of limit, please check!");
    else
        Show(" 请检查纸张,缺纸！", "Please check the paper, out of paper!");
}

// Switches the status loop off around the measurement. MeasureMediaWidth has several early
// returns, and all of them come back here, so the loop and the toolbar are restored whatever the
// outcome.
int MachineProcedures::AutoMeasureMediaThread()
{
    if (state_.toolbarProcedureRunning.load()) host_.DisableToolbar();
    mediaThreadRunning_ = 1;
    state_.statusLoopEnabled = 0;
    MeasureMediaWidth();
    state_.statusLoopEnabled = 1;
    host_.RefreshToolbar();
    mediaThreadRunning_ = 0;
    state_.toolbarProcedureRunning = 0;
    return 0;
}

void MachineProcedures::MeasureMediaWidth()
{
    Log(0, "自动测纸开始");
    // The stack has to be down before the carriage crosses it, so both the move's result and the
    // sensor must agree.
    if (!motion_.MoveInkStackToOrigin(false, true, 0) || !motion_.IsInkStackAtOrigin()) {
        ShowInkStackHomingFailure();
        return;
    }
    ReturnCarriageToOrigin(true, true);

    int start = 0;
    int end = 0;
    bool found = false;
    {
        // Moves return once sent while this is set; the sweep is watched here.
        FlagScope measuring(state_.mediaMeasurement);
        Cwinpcap* board0 = Board(0);
        if (board0 == nullptr) return;
        const double resolution = store_.GetXResolution();
        const int pose = int(Pose());
        Log(0, "测纸移动前位置:" + std::to_string(pose));
        // The sweep stops 100 units short of the terminal position: terminal 50000 and pose 200
        // give 49700. The fourth argument scales with the resolution, 1000 at 720 and 2000 at
        // 1440.
        motion_.MoveMotor(MotionControl::kMotorX, FrameInt32Or(store_.GetTerminalPosition() - pose - 100, 0), 1,
                          FrameInt32Or(1000.0 * resolution / 720.0, 0), 50, 0.4);
        // The loop below lasts only while motion is busy, so polling before the move shows as busy
        // would end it at once.
        Sleep(100);

        const int mediaState = int(store_.GetYTestPaper());
        while (motion_.IsMotionBusy() != 0) {
            const int sensor = board0->GetEdgeSensorState();
            // start doubles as the state: 0 means no leading edge yet. A sensor value of 0 counts
            // neither as media nor as its absence.
            if (start == 0 && sensor != 0 && sensor == mediaState) {
                start = int(Pose());
                Log(0, "测纸开始:" + std::to_string(start));
                // Readings in the half second after the leading edge are not looked at, so a
                // flicker there cannot pass for the far edge.
                Sleep(500);
            } else if (start != 0 && sensor != 0 && sensor != mediaState) {
                end = int(Pose());
                // At 720, edges at 3000 and 20000 span 17000 units and are accepted; 3000 and
                // 10000 span 7000 and are dropped.
                if (end - start > kMinMediaPerDpi * resolution) {
                    motion_.StopMotor(MotionControl::kMotorX);
                    Log(0, "测纸结束:" + std::to_string(int(Pose())));
                    found = true;
                    break;
                }
                // A narrow strip, a gap or a mark.
                Log(0, "测纸开始:" + std::to_string(int(Pose())));
                start = 0;
            }
            if (LinkLost()) {
                Show("网络连接失败!", "Network connection failed!");
                return;
            }
            if (Stopping()) {
                motion_.StopMotor(MotionControl::kMotorX);
                return;
            }
        }

        if (found) {
            // A start of 7200 at 720 is 254 mm; with a sensor length of 30 and a deviation of 2
            // the field gets 282.00.
            const double originMm = start / resolution * 25.4 + store_.GetSenserPrinterLength() - store_.GetXDeviation();
            host_.CommitXOriginText(Format2("%.2f", originMm));
            const double widthMm = (end - start) / resolution * 25.4;
            // The width is stored in units and must be in the message before the write is queued.
            // The millimetre value only goes to the log: 17000 units at 720 are 599.72 mm.
            if (Decode* codec = messages_.GetCodec())
                codec->setValue(messages_.GetMessage(CParamStore::kSettingsMessage), "m_material_width", end - start);
            host_.QueueSettingsWrite();
            Log(0, Format2("原点(mm):%.2f ,介质宽度(mm):%.2f", originMm, widthMm));
        } else {
            // Also reached when a leading edge was seen but the sweep ended before a far edge.
            Show("没有感应到介质!", "No medium sensed!");
        }
    }
    // Runs after the scope has cleared mediaMeasurement, so the moves of this return wait for
    // their end again.
    ReturnCarriageToOrigin(true, true);
}
