/*
 * Fills a record on top of the zeros its member initialisers leave, so reserved bytes and text
 * tails stay zero; the numbers pass through the little-endian assignment operators, and nothing
 * here touches a file.
 */
#include "history/HistoryRecords.h"

CleanHistoryRecord::CleanHistoryRecord(const std::string& procedureName, double area, double length)
{
    PutHistoryTime(time);
    PutHistoryText(name, sizeof name, procedureName);
    printArea = area;
    printLength = length;
}

EventHistoryRecord::EventHistoryRecord(const std::string& message)
{
    PutHistoryTime(time);
    PutHistoryText(text, sizeof text, message);
}

VoltageChangeRecord::VoltageChangeRecord(int boardIndex, int channelNumber, int headNumber, int before,
                                         int after)
{
    PutHistoryTime(time);
    board = boardIndex;
    channel = channelNumber;
    head = headNumber;
    oldVoltage = before;
    newVoltage = after;
}
