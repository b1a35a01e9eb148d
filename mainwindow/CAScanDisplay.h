#pragma once
// The skin's "BorderContainer": a horizontal layout drawn by its background colour and its fore
// image (the display backend paints it). Its class text is "CircleProgress".
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/UiControl.h"

class CAScanDisplay : public platform::ui::UiControl {
public:
    static constexpr uint32_t kOpaqueBlack = 0xFF000000;

    CAScanDisplay() : UiControl("CircleProgress") {}
    ~CAScanDisplay() override = default;

    static const char* GetClassName() { return "CircleProgress"; }

    std::u16string caption;
    uint32_t colour = kOpaqueBlack;
    uint32_t secondColour = kOpaqueBlack;
    uint32_t pairColour[2] = {kOpaqueBlack, kOpaqueBlack};
    std::shared_ptr<platform::ui::UiControl> firstContainer;
    std::shared_ptr<platform::ui::UiControl> secondContainer;
};
