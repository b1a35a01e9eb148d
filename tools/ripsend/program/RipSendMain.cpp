/*
 * Program entry: passes the arguments on and returns RipSendMain's result as exit status.
 */
#include "tools/ripsend/RipSend.h"

int main(int argc, char** argv) { return RipSendMain(argc, argv); }
