/*
 * Reads, writes and measures files on top of the platform layer, adding line-end conversion, size
 * limits and argument checks. Text readers turn CR LF into LF and text writers turn LF into CR LF,
 * while the binary functions pass bytes unchanged. The readers share one loading step that refuses
 * files too long for a 32-bit length. Failure shows as a null pointer, an empty result or false,
 * so several readers do not tell an empty file from a missing one.
 */
#include "common/FileIO.h"

#include <cstring>
#include <limits>

#include "common/ScopedLock.h"
#include "common/Split.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Files.h"
#include "platform/os/TextCodec.h"

namespace {

// The casts to int32_t below rely on this bound; a longer size would not fit.
constexpr size_t kMaxLength = static_cast<size_t>(std::numeric_limits<int32_t>::max());

std::string CrLfToLf(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    // Only a CR directly before an LF is dropped, so "a\r\r\nb" becomes "a\r\nb" and a lone CR
    // survives.
    if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n') continue;
    out.push_back(in[i]);
  }
  return out;
}

// Expects lines ending in LF alone: a CR already present is kept, so "\r\n" is written as
// "\r\r\n", which CrLfToLf turns back into "\r\n".
std::string LfToCrLf(const char* data, int32_t length) {
  std::string out;
  if (!data || length <= 0) return out;
  out.reserve(static_cast<size_t>(length) + static_cast<size_t>(length) / 16);
  for (int32_t i = 0; i < length; ++i) {
    if (data[i] == '\n') out.push_back('\r');
    out.push_back(data[i]);
  }
  return out;
}

// Whole file; false when missing, unreadable or too large for a 32-bit length.
bool ReadAll(const std::string& path, std::string& out) {
  return platform::ReadFile(path, out) && out.size() <= kMaxLength;
}

}  // namespace

std::unique_ptr<char[]> ReadBinaryFile(const std::string& path, int32_t& length) {
  std::string data;
  if (!ReadAll(path, data)) return nullptr;
  // Set before the test for an empty file: null with length 0 means empty, whereas a failed read
  // leaves length unchanged. Give it a value such as -1 beforehand to tell the two apart.
  length = static_cast<int32_t>(data.size());
  if (data.empty()) return nullptr;
  auto buf = std::make_unique<char[]>(data.size());
  std::memcpy(buf.get(), data.data(), data.size());
  return buf;
}

std::unique_ptr<char[]> ReadWholeFile(const std::string& path) {
  std::string data;
  if (!ReadAll(path, data) || data.empty()) return nullptr;
  auto buf = std::make_unique<char[]>(data.size() + 1);  // value-initialised: ends in zero
  std::memcpy(buf.get(), data.data(), data.size());
  return buf;
}

std::unique_ptr<char[]> ReadTextFileRaw(const std::string& path, int32_t* length) {
  std::string data;
  if (!ReadAll(path, data)) return nullptr;
  // This is the size on disk, before CRs are removed. For "a\r\nb" it is 4 while the text has 3
  // characters.
  if (length) *length = static_cast<int32_t>(data.size());
  if (data.empty()) return nullptr;
  std::string text = CrLfToLf(data);
  // Sized by the file, not the shorter text, so the bytes up to the reported length exist and are
  // zero after the text.
  auto buf = std::make_unique<char[]>(data.size() + 1);
  std::memcpy(buf.get(), text.data(), text.size());
  return buf;
}

std::string ReadTextFile(const std::string& path) {
  std::string data;
  if (!ReadAll(path, data)) return {};
  // The raw reader's buffer is zero-terminated; text ends at the first zero byte as it did there.
  std::string text = CrLfToLf(data);
  auto zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

std::string ReadTemplateFile(const std::string& path) {
  std::string data;
  if (!ReadAll(path, data)) {
    platform::DebugOutput("打开模板文件成败: " + path);
    return {};
  }
  // Unlike ReadTextFile, this keeps zero bytes and what follows them.
  return CrLfToLf(data);
}

// Splits a file into rows of fields, with mode choosing between the two splitters. A line longer
// than the limit continues as a further row: 6000 characters plus LF give pieces of 4999 and 1002.
std::vector<std::vector<std::string>> ReadDelimitedFile(const std::string& path, char separator, bool mode) {
  constexpr size_t kMaxRead = 4999;  // a line buffer of 5000 characters
  std::vector<std::vector<std::string>> rows;
  std::string data;
  if (!ReadAll(path, data)) return rows;
  std::string text = CrLfToLf(data);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    // The LF belongs to the piece, so it counts towards the limit and is passed to the splitter.
    size_t end = lf == std::string::npos ? text.size() : lf + 1;
    if (end - pos > kMaxRead) end = pos + kMaxRead;
    std::string_view piece(text.data() + pos, end - pos);
    rows.push_back(mode ? SplitFields(piece, separator) : SplitLine(piece, separator));
    pos = end;
  }
  return rows;
}

bool WriteBinaryFile(const std::string& path, const void* data, int32_t length) {
  // Null data is accepted only with length 0; a negative length would become a huge size_t in the
  // cast below.
  if (length < 0 || (!data && length > 0)) return false;
  return platform::WriteFile(path, data, static_cast<size_t>(length));
}

bool WriteTextFile(const std::string& path, const char* data, int32_t length) {
  if (length < 0 || (!data && length > 0)) return false;
  std::string text = LfToCrLf(data, length);
  return platform::WriteFile(path, text.data(), text.size());
}

bool AppendToFile(const std::string& path, const char* data, int32_t length) {
  if (length < 0 || (!data && length > 0)) return false;
  std::string text = LfToCrLf(data, length);
  return platform::AppendFile(path, text.data(), text.size());
}

bool AppendToFileLocked(const std::string& path, const std::string& text, CriticalSection* section) {
  // Checked before the cast to int32_t, and before the lock is taken.
  if (text.size() > kMaxLength) return false;
  // Held until the append returns, so writers using the same section do not mix their texts.
  ScopedLock lock(section);
  return AppendToFile(path, text.data(), static_cast<int32_t>(text.size()));
}

bool FileExists(const std::string& path) { return platform::IsFile(path); }

bool FileExistsW(const WString& path) { return platform::IsFile(platform::Utf16ToUtf8(path)); }

int64_t GetFileLength(const std::string& path) {
  int64_t size = platform::FileSize(path);
  // A negative size from the platform becomes 0, which looks like an empty file; FileExists can
  // tell them apart.
  return size < 0 ? 0 : size;
}

int64_t GetFileLength(const CString& path) { return GetFileLength(platform::Utf16ToUtf8(path)); }

// Writes the bytes unconverted at the given offset, so positions in the file match those in the
// data.
bool WriteFileLocked(const std::string& path, uint64_t offset, const void* data, int32_t length) {
  if (length < 0 || (!data && length > 0)) return false;
  return platform::WriteAtLocked(path, offset, data, static_cast<size_t>(length));
}

bool CopyFileBinary(const std::string& source, const std::string& destination) {
  return platform::CopyFile(source, destination);
}
