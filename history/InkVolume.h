#pragma once
// Ink used by a job or a day, from its drop counts.

// Millilitres from the big, middle and small drop counts and the big-drop volume in picolitres
// ("m_big_count_per_L" of board 0's "板卡信息"); middle and small drops hold fixed shares of it.
double InkMillilitres(double big, double middle, double small, double bigVolume);
