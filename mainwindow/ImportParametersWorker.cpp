/*
 * Sets the shared progress to zero, then runs the window's import.
 */
#include "mainwindow/ImportParametersWorker.h"

#include "mainwindow/CQuenlo.h"

void ImportParametersWorker(CQuenlo& window, std::atomic<double>& progress)
{
    progress = 0;
    window.ApplyImportedParameters(progress);
}
