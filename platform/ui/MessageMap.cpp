/*
 * Tests one message-map entry against a message; id ranges include both ends, and an entry without
 * a callable matches nothing.
 */
#include "platform/ui/MessageMap.h"

namespace platform::ui {

bool MessageMapEntry::Matches(const DialogMessage& m) const {
  if (m.message != message) return false;
  if (!anyCode && m.code != code) return false;
  if (!anyControl && (m.controlId < firstId || m.controlId > lastId)) return false;
  return static_cast<bool>(call);
}

}  // namespace platform::ui
