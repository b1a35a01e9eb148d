#pragma once
// Start of the tilt (1203) and head joint (1167) prints.
class CQuenlo;
class PatternPrinter;

void StartJointOrTiltPrint(CQuenlo& window, PatternPrinter& printer, bool joint);
