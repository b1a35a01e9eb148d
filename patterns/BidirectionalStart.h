#pragma once
// Start of the bidirectional pattern; the job then takes one direction's head offsets from the other's.
class CQuenlo;
class PatternPrinter;

void StartBidirectionalPrint(CQuenlo& window, PatternPrinter& printer);
