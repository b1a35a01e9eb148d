// The preview's draw commands in the display backend's terms.
#include "mainwindow/joblist/PreviewControl.h"

// Turns each entry of PaintForeImage into one backend command and keeps their order, so what was
// painted last stays last. Text and coordinates are copied for every kind; the switch adds the
// pen, font and outline values that a paint entry only implies.
std::vector<platform::ui::UiDrawCommand> CPreviewUI::DrawCommands()
{
    using Command = platform::ui::UiDrawCommand;
    std::vector<Command> out;
    for (const PreviewDraw& d : PaintForeImage()) {
        Command c;
        c.text = d.text;
        c.x1 = d.x1;
        c.y1 = d.y1;
        c.x2 = d.x2;
        c.y2 = d.y2;
        switch (d.kind) {
        case PreviewDraw::Kind::KitForeImage: c.kind = Command::Kind::ForeImage; break;
        case PreviewDraw::Kind::Image: c.kind = Command::Kind::Image; break;
        case PreviewDraw::Kind::GridLine:
            c.kind = Command::Kind::Line;
            c.penWidth = 2;
            c.dotted = true;
            break;
        case PreviewDraw::Kind::ProgressText:
            c.kind = Command::Kind::OutlinedText;
            c.font = u"Microsoft Sans Serif";
            c.fontPixels = 30;
            c.outline = 7;
            c.colour = kProgressOutline;
            break;
        // For a frame, x2 and y2 carry width and height, not a corner.
        case PreviewDraw::Kind::Frame: c.kind = Command::Kind::Frame; break;
        }
        out.push_back(std::move(c));
    }
    return out;
}
