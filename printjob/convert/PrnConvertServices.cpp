/*
 * The default pause blocks the calling thread for the given time.
 */
#include "printjob/convert/PrnConvertServices.h"

#include <chrono>
#include <thread>

void PrnConvertServices::Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
