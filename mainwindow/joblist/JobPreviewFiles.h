#pragma once
// Where a job's preview files lie. Job names come from "prn_files.txt" and from file dialogs, so
// the file name is built from the name's last path piece only: no name reaches outside the
// preview folder.
#include <string>

// The name's text after its last '/' or '\\' (and before any zero byte).
std::string PreviewBaseName(const std::string& jobName);
// preview/<base name><image>.jpg beside the program; empty when the base name is empty.
std::string JobPreviewImagePath(const std::string& jobName, int image);
// The job's ink-drop file (".bin" in place of ".prn" or ".prt"); empty when the base name is empty.
std::string JobInkDropPath(const std::string& jobName);
// Deletes the job's first preview image; a missing file is no error. False only when an existing
// file could not be deleted.
bool DeleteJobPreview(const std::string& jobName);
