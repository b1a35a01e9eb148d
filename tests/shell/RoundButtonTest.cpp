// The round button: the corner image of the shared appearance, the nine-slice state bitmap, labels
// painted once per change, the state shown, and styles that would divide by zero.
#include <cmath>

#include "shell/RoundButton.h"
#include "tests/shell/BuildingBlocksFixture.h"

namespace blocks_test {
namespace {

using platform::gfx::Argb;
using platform::gfx::Bitmap;

// Checks the round button from its shared corner image to the finished picture. The appearance
// draws one small tile for each of five states, stacked in a column; the button cuts corner pieces
// from them, stretches the middle and builds a strip with its five full-size states. Drawing then
// copies one state out of that strip. The tests compare pixels between these stages, with this
// colour marking places where only the background may show.
constexpr Argb kFace = 0xFFE1E1E1;  // the skin's button face

// Compares two equally sized regions pixel by pixel, each with its own origin, so a piece can be
// checked against the place in the source it was cut from.
bool SameRegion(const Bitmap& a, int ax, int ay, const Bitmap& b, int bx, int by, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (a.GetPixel(ax + x, ay + y) != b.GetPixel(bx + x, by + y)) return false;
  return true;
}

TEST(RoundButtonAppearanceTest, DefaultCornerImage) {
  RoundButtonAppearance appearance;
  const Bitmap& corner = appearance.GetBitmap();
  EXPECT_EQ(corner.Width(), 23);
  // Five state tiles of 23 rows each make 115; a tile is two corners of 11 plus one centre pixel,
  // 23 in all.
  EXPECT_EQ(corner.Height(), 115);
  EXPECT_EQ(appearance.GetCornerSize(), (ButtonSize{11, 11}));
  EXPECT_EQ(appearance.GetBitmapSize(), (ButtonSize{23, 23}));
  EXPECT_EQ(corner.GetPixel(11, 23 + 11), 0xFFFFFFFFu) << "state 1 centre: 250 x 1.2 limited to 255";
  for (int k = 0; k < 5; ++k) {
    // State 3, for example, has its centre at row 3 x 23 + 11 = 80, and steps of 11 from there
    // reach the tile's four corner pixels.
    const int centreY = k * 23 + 11;
    for (const auto& [dx, dy] : {std::pair{11, 11}, std::pair{-11, -11}, std::pair{11, -11}, std::pair{-11, 11}})
      EXPECT_EQ(corner.GetPixel(11 + dx, centreY + dy), kFace) << "state " << k << " offset " << dx << "," << dy;
  }
}

TEST(RoundButtonAppearanceTest, StyleColoursAreColorrefs) {
  RoundButtonAppearance appearance;
  RoundButtonStyle style;
  ASSERT_TRUE(appearance.GetStyle(&style));
  // Relief and highlight would change the centre pixel, so both are switched off to leave the pure
  // face colour.
  style.faceRelief = 0;
  style.highlightStrength = 0;
  // A COLORREF keeps red in its lowest byte and an Argb keeps blue there, so 0x00FFFF has to come
  // out as 0xFFFFFF00, and 0x8080A4 as 0xFFA48080.
  style.face[1] = 0x00FFFF;  // yellow
  style.face[3] = 0x8080A4;  // red 0xA4
  ASSERT_TRUE(appearance.SetStyle(&style));
  EXPECT_FALSE(appearance.SetStyle(nullptr));
  EXPECT_FALSE(appearance.GetStyle(nullptr));
  const Bitmap& corner = appearance.GetBitmap();
  EXPECT_EQ(corner.GetPixel(11, 23 + 11), 0xFFFFFF00u);
  EXPECT_EQ(corner.GetPixel(11, 3 * 23 + 11), 0xFFA48080u);
}

TEST(RoundButtonAppearanceTest, StylesThatWouldDivideByZeroStillDraw) {
  struct Case {
    const char* name;
    double softness;
    double borderRatio;
    double highlightRadius;
  };
  // Each zero or limit value is tried alone and then all together. A tile counts as drawn when its
  // corner is still background and its centre is not.
  for (const Case& c : {Case{"softness 0", 0, 0.2, 7}, Case{"border 0", 2, 0, 7}, Case{"border 1", 2, 1, 7},
                        Case{"highlight 0", 2, 0.2, 0}, Case{"all", 0, 1, 0}}) {
    RoundButtonAppearance appearance;
    RoundButtonStyle style;
    style.edgeSoftness = c.softness;
    style.borderRatio = c.borderRatio;
    style.highlightRadius = c.highlightRadius;
    appearance.SetStyle(&style);
    const Bitmap& corner = appearance.GetBitmap();
    // The tile size is asked for and not taken as 23, since these styles differ from the default
    // one.
    const int side = appearance.GetBitmapSize().cx;
    ASSERT_GT(side, 1) << c.name;
    const int d = appearance.GetCornerSize().cx;
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(corner.GetPixel(0, k * side), kFace) << c.name << ": the corner is background";
      EXPECT_NE(corner.GetPixel(d, k * side + d), kFace) << c.name << ": the centre is drawn";
    }
  }
}

class RoundButtonTest : public BlocksTest {
 protected:
  void SetUp() override {
    BlocksTest::SetUp();
    dialog = MakeDialog();
    ASSERT_TRUE(button.SubclassDlgItem(IDC_HEAD_BUTTON, dialog.get()));
    button.SetAppearance(&appearance);
  }
  Bitmap Draw(int w, int h, bool disabled = false, bool pressed = false) {
    return button.DrawItem(OwnerDrawState{w, h, disabled, pressed});
  }

  std::unique_ptr<PlainDialog> dialog;
  // Declared before the button, which is given its address, so the appearance is destroyed after
  // the button.
  RoundButtonAppearance appearance;
  CRoundButton2 button;
};

TEST_F(RoundButtonTest, CornerPiecesFollowTheButtonSize) {
  // A piece keeps its 11 pixels while two fit each side, as 22 does in 30. At 16 x 16 they would
  // overlap, so the piece shrinks to half, 8.
  EXPECT_EQ(CRoundButton2::CornerPieceSize({11, 11}, 100, 30), 11);
  EXPECT_EQ(CRoundButton2::CornerPieceSize({11, 11}, 16, 16), 8);
  const Bitmap& corner = appearance.GetBitmap();
  // The label is emptied so that the pixel comparisons see only the face.
  dialog->GetDlgItem(IDC_HEAD_BUTTON)->SetWindowText(u"");
  const Bitmap face = Draw(100, 30);
  ASSERT_EQ(face.Width(), 100);
  ASSERT_EQ(face.Height(), 30);
  EXPECT_TRUE(SameRegion(face, 0, 0, corner, 0, 23, 11, 11)) << "top left, state 1, unscaled";
  // The target starts at 100 - 11 = 89 and 30 - 11 = 19; the source is the last 11 pixels of the
  // state 1 tile, from 23 - 11 = 12.
  EXPECT_TRUE(SameRegion(face, 89, 19, corner, 12, 23 + 12, 11, 11)) << "bottom right";
  EXPECT_EQ(face.GetPixel(50, 15), corner.GetPixel(11, 23 + 11)) << "the centre stretched";
  const Bitmap small = Draw(16, 16);
  EXPECT_EQ(small.GetPixel(0, 0), kFace);
  EXPECT_EQ(small.GetPixel(8, 8), corner.GetPixel(11, 23 + 11));
}

TEST_F(RoundButtonTest, LabelsRepaintOnATextChangeAndTheBitmapOnAResize) {
  Draw(100, 30);
  const int labels = button.GetLabelPaintCount();
  const int builds = button.GetBitmapBuildCount();
  Draw(100, 30);
  EXPECT_EQ(button.GetLabelPaintCount(), labels) << "an unchanged button is only copied";
  dialog->GetDlgItem(IDC_HEAD_BUTTON)->SetWindowText(u"Head 2");
  Draw(100, 30);
  // The label is painted once into each of the five states, while the face bitmap underneath is
  // kept.
  EXPECT_EQ(button.GetLabelPaintCount(), labels + 5);
  EXPECT_EQ(button.GetBitmapBuildCount(), builds);
  Draw(120, 30);
  EXPECT_EQ(button.GetBitmapBuildCount(), builds + 1);
  EXPECT_EQ(button.GetStateBitmap().Width(), 120);
  // Five states of 30 rows each, stacked: 150.
  EXPECT_EQ(button.GetStateBitmap().Height(), 150);
}

TEST_F(RoundButtonTest, TheStateShownFollowsDisabledThenPressed) {
  struct Case {
    bool disabled;
    bool pressed;
    int state;
  };
  // Disabled wins over pressed: both flags together still give state 0. Pressed alone gives state
  // 3, which starts at row 90 of the strip.
  for (const Case& c : {Case{false, false, 1}, Case{false, true, 3}, Case{true, false, 0}, Case{true, true, 0}}) {
    const Bitmap shown = Draw(100, 30, c.disabled, c.pressed);
    EXPECT_EQ(CRoundButton2::ChooseState({100, 30, c.disabled, c.pressed}), c.state);
    EXPECT_TRUE(SameRegion(shown, 0, 0, button.GetStateBitmap(), 0, c.state * 30, 100, 30))
        << c.disabled << c.pressed;
  }
}

TEST_F(RoundButtonTest, TheTemplateButtonBecomesOwnerDrawnAndTheModelAsksTheButton) {
  auto* control = dialog->GetDlgItemAs<ButtonControl>(IDC_HEAD_BUTTON);
  EXPECT_EQ(control->GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
  // Draws through the dialog's control and not the button object, which proves that the control
  // passes the request on. The enabled state 1 starts at row 20 because each state is 20 high.
  const Bitmap asked = control->DrawItem(OwnerDrawState{60, 20, false, false});
  EXPECT_EQ(asked.Width(), 60);
  EXPECT_TRUE(SameRegion(asked, 0, 0, button.GetStateBitmap(), 0, 20, 60, 20));
}

TEST_F(RoundButtonTest, WithoutAnAppearanceAPlainFace) {
  CRoundButton2 plain;
  auto other = MakeDialog();
  ASSERT_TRUE(plain.SubclassDlgItem(IDC_HEAD_BUTTON, other.get()));
  EXPECT_FALSE(plain.SetAppearance(nullptr));
  other->GetDlgItem(IDC_HEAD_BUTTON)->SetWindowText(u"");
  // With a null appearance there is no corner image to cut from, so every pixel must be the face
  // colour.
  const Bitmap face = plain.DrawItem(OwnerDrawState{40, 20, false, false});
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(face.GetPixel(x, y), kFace) << x << "," << y;
}

}  // namespace
}  // namespace blocks_test
