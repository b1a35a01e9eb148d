// The start-up read's test rig of the board link suite, built into this suite as well.
#include "tests/boardlink/support/StartupRig.cpp"
