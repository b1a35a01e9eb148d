/*
 * Holds the address as four ints, with -1 standing for a blank field, and converts between them, a
 * 32-bit number and dotted text. Readers call CheckRead first. Writers change the fields while the
 * guard from BeginChange is in scope and call Changed once that scope has closed.
 */
#include "platform/ui/DialogIpAddress.h"

#include <algorithm>

#include "platform/os/TextCodec.h"

namespace platform::ui {

void IpAddressControl::SetAddress(uint32_t address) {
  SetAddress(static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
             static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address));
}

void IpAddressControl::SetAddress(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  {
    auto guard = BeginChange("SetAddress");
    fields_ = {b0, b1, b2, b3};
  }
  Changed();
}

// Shifts in one field at a time, so the first ends up as the high byte: 10, blank, 0, 1 gives
// 0x0A000001 and returns 3. Only the count tells a blank field from a 0.
int IpAddressControl::GetAddress(uint32_t& address) const {
  CheckRead("GetAddress");
  address = 0;
  int filled = 0;
  for (int field : fields_) {
    address = (address << 8) | static_cast<uint32_t>(field < 0 ? 0 : field);
    if (field >= 0) ++filled;
  }
  return filled;
}

int IpAddressControl::GetAddress(uint8_t& b0, uint8_t& b1, uint8_t& b2, uint8_t& b3) const {
  uint32_t address = 0;
  const int filled = GetAddress(address);
  b0 = static_cast<uint8_t>(address >> 24);
  b1 = static_cast<uint8_t>(address >> 16);
  b2 = static_cast<uint8_t>(address >> 8);
  b3 = static_cast<uint8_t>(address);
  return filled;
}

void IpAddressControl::ClearAddress() {
  {
    auto guard = BeginChange("ClearAddress");
    fields_ = {-1, -1, -1, -1};
  }
  Changed();
}

bool IpAddressControl::IsBlank() const {
  CheckRead("IsBlank");
  return std::all_of(fields_.begin(), fields_.end(), [](int field) { return field < 0; });
}

int IpAddressControl::GetField(int field) const {
  CheckRead("GetField");
  return field >= 0 && field < 4 ? fields_[static_cast<size_t>(field)] : -1;
}

bool IpAddressControl::SetField(int field, int value) {
  if (field < 0 || field >= 4) return false;
  {
    auto guard = BeginChange("SetField");
    // Any negative value blanks the field, and a large one is capped: 300 is stored as 255.
    fields_[static_cast<size_t>(field)] = value < 0 ? -1 : std::min(value, 255);
  }
  Changed();
  return true;
}

std::u16string IpAddressControl::GetWindowText() const {
  CheckRead("GetWindowText");
  std::string text;
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (i > 0) text += '.';
    if (fields_[i] >= 0) text += std::to_string(fields_[i]);
  }
  return Utf8ToUtf16(text);
}

void IpAddressControl::SetWindowText(const std::u16string& text) {
  // Parsed into a local array, so a return halfway leaves fields_ as it was.
  std::array<int, 4> parsed{-1, -1, -1, -1};
  size_t field = 0;
  int value = -1;
  for (char16_t c : text) {
    if (c == u'.') {
      if (++field >= parsed.size()) return;
      value = -1;
    } else if (c >= u'0' && c <= u'9') {
      // The range check after each digit keeps value at 2559 or less, so a long run of digits
      // cannot overflow it.
      value = (value < 0 ? 0 : value) * 10 + (c - u'0');
      if (value > 255) return;
      parsed[field] = value;
    } else {
      return;
    }
  }
  // Three dots are needed: "1.2.3" is refused, while "1..3.4" leaves the second field blank. An
  // empty text passes and blanks all four.
  if (field != 3 && !text.empty()) return;
  {
    auto guard = BeginChange("SetWindowText");
    fields_ = parsed;
  }
  Changed();
}

}  // namespace platform::ui
