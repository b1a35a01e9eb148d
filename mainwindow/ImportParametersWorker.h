#pragma once
// The main dialog's "Import parameters" worker: the thread body that runs the window's import
// writer with the dialog's progress value (its progress window shows it; 1 when done).
#include <atomic>

class CQuenlo;

void ImportParametersWorker(CQuenlo& window, std::atomic<double>& progress);
