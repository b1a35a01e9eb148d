#include "platform/ui/DialogControls.h"
#include "waveform/CBottomFormView.h"

using namespace platform::ui;

void CBottomFormView::OnSurfaceInput(const OwnerInputEvent& event) {
    // The handlers take the view's client coordinates; the surface may not sit at its corner.
    const DialogControl* surface = GetDlgItem(IDC_SURFACE);
    const UiRect at = surface != nullptr ? surface->GetRect() : UiRect{};
    const int x = event.x + at.left, y = event.y + at.top;
    constexpr uint32_t kKeyState = MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL | MK_MBUTTON;
    switch (event.kind) {
        case OwnerInputKind::LButtonDown: OnLButtonDown(x, y); break;
        case OwnerInputKind::LButtonDblClk: OnLButtonDblClk(x, y); break;
        case OwnerInputKind::RButtonDown: OnRButtonDown(x, y); break;
        case OwnerInputKind::MouseMove: OnMouseMove(x, y); break;
        case OwnerInputKind::MouseWheel: OnMouseWheel(event.wheelDelta, (event.buttons & kKeyState) == MK_SHIFT); break;
        case OwnerInputKind::KeyDown: OnKeyDown(event.key); break;
        default: break;  // button releases: nothing of the view's own
    }
}
