#pragma once
// One deferred change of a kit control, queued by any thread and carried out on the UI thread
// (UiCommandQueue). Controls and list rows are named by their id, not by address, so a command
// whose control or row has gone meanwhile finds nothing and is dropped.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/UiControl.h"

namespace platform::ui {
class UiListRow;
}

struct UiCommand {
  std::string command;             // "enable", "settext", "setlisttext", ...
  std::u16string text;             // "settext", "settooltip", "setlisttext"
  int32_t column = 0;              // "setlisttext"
  uint32_t colour = 0;             // "setbkcolor", ARGB
  bool enabled = false;            // "enable"
  bool visible = false;            // "setvisible"
  int32_t row = 0;                 // "setlisttext": the row's index when queued (-1: in no list yet)
  int32_t rowCount = 0;            // "setlisttext": the task list's row count when queued
  platform::ui::ControlId control = 0;                // target control or row
  std::shared_ptr<platform::ui::UiListRow> newRow;    // "addlistitem": the row to add
  std::u16string attributeName;    // "setattribute"
  std::u16string attributeValue;   // "setattribute"
};
