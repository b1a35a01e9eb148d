// The release-protection step before the first pass of a job: it records the machine states the
// release of the head protection depends on, and moves and sends nothing.
#include "boardlink/motion/MotionControl.h"
#include "boardlink/store/CParamStore.h"
#include "operations/procedures/MachineProcedures.h"

bool MachineProcedures::ReleaseProtection()
{
    if (motion_.HasBoardFault()) return true;
    Log(0, motion_.IsCarriageAtOrigin() ? "BoolXIsAtOrgin==true" : "BoolXIsAtOrgin==false");
    Log(0, motion_.IsScraperAtOrigin() ? "BoolIsSorgin==true" : "BoolIsSorgin==false");
    Log(0, store_.GetAutoWetType() != 0 ? "cparmadmin.GetAutoWetType() != 0" : "cparmadmin.GetAutoWetType() == 0");
    return false;
}
