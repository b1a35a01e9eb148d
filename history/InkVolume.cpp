/*
 * Weights the three counts into picolitres; dividing by 1e9 turns those into millilitres.
 */
#include "history/InkVolume.h"

double InkMillilitres(double big, double middle, double small, double bigVolume)
{
    return (big * bigVolume + middle * bigVolume * 0.648936170212766 + small * bigVolume * 0.4042553191489362) / 1e9;
}
