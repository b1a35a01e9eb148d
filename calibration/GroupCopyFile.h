#pragma once
// "group_copy.bin" beside the program: the distances of one direction's heads in mm, one
// little-endian IEEE double per head, no header. A paste takes it once (it is deleted).
#include <string>
#include <vector>

struct GroupCopyContents {
    enum Status { kRead, kMissing, kOddSize, kNotFinite } status = kMissing;
    std::vector<double> values;  // only with kRead
};

std::string GroupCopyPath();
// Written through a temporary file and a rename, so a reader never sees half a file.
bool WriteGroupCopy(const std::vector<double>& millimetres);
// Reads and deletes the file (also when it is unusable). A size that is not a whole number of
// values, or a value that is not finite, gives no values: a damaged file must not reach the rows.
GroupCopyContents TakeGroupCopy();
