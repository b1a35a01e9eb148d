// A control's own text colour and font: kept by the model, told to the display once per change,
// and only ever changed on the UI thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "DialogFixture.h"
#include "platform/ui/UiThreadCheck.h"

namespace dialog_test {
namespace {

TEST(DialogControlLook, ColourAndFontAreKeptAndEachRealChangeIsToldOnce) {
  PlainUiLoop loop;
  RecordingHost host;
  AllControlsDialog dialog(loop);
  dialog.SetLanguage(DialogLanguage::English);
  ASSERT_TRUE(dialog.Create());
  DialogControl& label = *dialog.GetDlgItem(IDC_NAME_LABEL);
  EXPECT_FALSE(label.GetTextColor().has_value());
  EXPECT_FALSE(label.GetFont().has_value());
  // Creating the dialog may already have reported changes, so the count starts afresh here.
  host.changed.clear();

  label.SetTextColor(0x0000FFu);
  label.SetTextColor(0x0000FFu);  // the same: nothing to redraw
  label.SetFont(DialogFont{"Microsoft Sans Serif", 15, 400});
  label.SetFont(DialogFont{"Microsoft Sans Serif", 15, 400});
  label.SetFont(DialogFont{"Microsoft Sans Serif", 15, 700});
  // Five calls give three reports: the first colour, the first font, and the font whose weight
  // alone differs (700 after 400). Each repeated value is dropped.
  EXPECT_EQ(host.changed, (std::vector<int>{IDC_NAME_LABEL, IDC_NAME_LABEL, IDC_NAME_LABEL}));
  EXPECT_EQ(label.GetTextColor(), 0x0000FFu);
  ASSERT_TRUE(label.GetFont().has_value());
  EXPECT_EQ(label.GetFont()->face, "Microsoft Sans Serif");
  EXPECT_EQ(label.GetFont()->points, 15);
  EXPECT_EQ(label.GetFont()->weight, 700);
  // Other controls keep the dialog's look.
  EXPECT_FALSE(dialog.GetDlgItem(IDC_NAME)->GetTextColor().has_value());

  host.changed.clear();
  label.SetTextColor(std::nullopt);
  label.SetFont(std::nullopt);
  label.SetTextColor(std::nullopt);
  // Going back to the dialog's look is a change like any other, so the colour and the font are
  // each reported once; the second colour reset finds nothing left to clear and stays silent.
  EXPECT_EQ(host.changed, (std::vector<int>{IDC_NAME_LABEL, IDC_NAME_LABEL}));
  EXPECT_FALSE(label.GetTextColor().has_value());
  EXPECT_FALSE(label.GetFont().has_value());
  dialog.DestroyWindow();
}

TEST(DialogControlLook, AChangeFromAnotherThreadIsABreach) {
  PlainUiLoop loop;
  AllControlsDialog dialog(loop);
  ASSERT_TRUE(dialog.Create());
  std::vector<std::string> breaches;
  // The hook appends on whichever thread broke the rule, here the worker. The vector has no lock,
  // so it may be read only after join() has ended that thread.
  ScopedThreadRuleHook hook([&](std::string_view what) { breaches.emplace_back(what); });
  DialogControl* label = dialog.GetDlgItem(IDC_NAME_LABEL);
  std::thread([&] {
    label->SetTextColor(0x0000FFu);
    label->SetFont(DialogFont{});
  }).join();
  // Each setter reports one breach, and its text names the method called.
  ASSERT_EQ(breaches.size(), 2u);
  EXPECT_NE(breaches[0].find("SetTextColor"), std::string::npos);
  EXPECT_NE(breaches[1].find("SetFont"), std::string::npos);
  dialog.DestroyWindow();
}

}  // namespace
}  // namespace dialog_test
