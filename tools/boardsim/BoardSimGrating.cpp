// The carriage's linear grating: counts follow the carriage as it moves, at the gear ratio the
// board holds while it moves, so a ratio change never makes the reading jump.
#include "tools/boardsim/BoardSim.h"

void BoardSim::SetGratingCounts(double countsPerPulse)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    gratingCounts_ = countsPerPulse;
    gratingLastX_ = motion_.Position(MotionModel::kX);
    gratingPose_ = gratingLastX_;
}

double BoardSim::GratingPose()
{
    const double x = motion_.Position(MotionModel::kX);
    if (gratingCounts_ <= 0)
        return x;
    const double ratio = ReadSetting("gear_ratio");
    gratingPose_ += (x - gratingLastX_) * gratingCounts_ * (ratio > 0 ? ratio : 65536.0) / 65536.0;
    gratingLastX_ = x;
    return gratingPose_;
}
