#pragma once
// An IP address control ("SysIPAddress32"): four fields of 0..255, each of which may be blank.
// As a 32-bit number the first field is the high byte (MAKEIPADDRESS); blank fields count as 0.
// Its text is the four fields joined by '.', blank fields empty. Setting it from code sends
// nothing; a field typed by the operator (DialogInput::EnterIpField) sends IPN_FIELDCHANGED and
// EN_CHANGE.
#include <array>
#include <cstdint>

#include "platform/ui/DialogControl.h"

namespace platform::ui {

constexpr uint32_t MakeIpAddress(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
  return ((b0 & 0xFF) << 24) | ((b1 & 0xFF) << 16) | ((b2 & 0xFF) << 8) | (b3 & 0xFF);
}

class IpAddressControl : public DialogControl {
 public:
  using DialogControl::DialogControl;

  void SetAddress(uint32_t address);
  void SetAddress(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
  // The number of fields that are not blank.
  int GetAddress(uint32_t& address) const;
  int GetAddress(uint8_t& b0, uint8_t& b1, uint8_t& b2, uint8_t& b3) const;
  void ClearAddress();
  bool IsBlank() const;
  // -1 for a blank field (or a bad index).
  int GetField(int field) const;
  // value -1 blanks the field; others are kept in 0..255. False for a bad index.
  bool SetField(int field, int value);

  std::u16string GetWindowText() const override;
  // "a.b.c.d" (fields may be empty); a text of another shape changes nothing.
  void SetWindowText(const std::u16string& text) override;

 private:
  std::array<int, 4> fields_{-1, -1, -1, -1};
};

}  // namespace platform::ui
