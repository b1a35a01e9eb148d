/*
 * Turns the mark text into a bitmap file through one canvas, which keeps the mirrored picture
 * afterwards.
 */
#include "boardlink/records/MarkPrint.h"

#include "common/FileIO.h"
#include "common/Paths.h"
#include "common/TextConvert.h"

bool DrawMarkPicture(CDrawCanvas& canvas, std::string text)
{
    if (text.empty())
        text = ReadTemplateFile(GetExeDir() + "mark.txt");
    if (text.empty())
        return false;
    canvas.SetScale(1);
    canvas.CreateBitmap(150, 800, false);
    // The bitmap pointer tells whether creation worked; without one, nothing is drawn and no file
    // is written.
    if (!canvas.m_bitmap)
        return false;
    canvas.DrawRotatedText(AnsiToWide(text));
    canvas.m_bitmap->MirrorLeftRight();
    canvas.SaveAsBmp("test.bmp");
    return true;
}
