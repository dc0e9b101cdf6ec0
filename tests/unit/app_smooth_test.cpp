// The "Smooth" check box: how the view and the Start Screen picture are
// sampled, and how the choice is kept in config.ini.
#include "app_fixture.h"
#include "background/crop.h"
#include "platform/gfx/resample.h"

namespace veltrane::testing {
namespace {

class SmoothTest : public StartScreenAppTest {
 protected:
  const std::wstring kPicture = L"C:\\Pictures\\wide.bmp";
  // Layered already, so the simulated shell takes a push.
  SmoothTest() { LayerTheLauncher(); }

  std::string Ini() { return desktop.ReadFileText(kIni).value_or("<missing>"); }
  // The "Smooth" line of the file, empty when there is none.
  std::string SmoothLine() {
    const std::string ini = Ini();
    const auto at = ini.find("Smooth=");
    return at == std::string::npos ? "" : ini.substr(at, ini.find("\r\n", at) + 2 - at);
  }
  const gfx::Bitmap32& Pushed() { return desktop.Find(shell.launcher)->pushedContent; }

  // The picture alone, without the selection drawn over it.
  gfx::Bitmap32 ViewPainted() {
    form->Seleccionador()->SetVisible(false);
    const ui::Rect b = form->ImgView321.Bounds();
    gfx::Bitmap32 buffer(b.width, b.height);
    form->ImgView321.Paint(buffer);
    return buffer;
  }
  // What the apply step pushes for the current selection, sampled one way.
  gfx::Bitmap32 Expected(gfx::Sampling sampling) {
    return background::CropToScreen(form->ImgView321.Bitmap(), form->Seleccionador()->Location(),
                                    form->ImgView321.GetBitmapRect(), desktop.screenWidth,
                                    desktop.screenHeight, sampling);
  }
};

TEST_F(SmoothTest, SitsBesideRunAtStartupAndComesNextInTheTabOrder) {
  app::TForm1& f = Start();
  EXPECT_EQ(f.chkSmooth.Parent(), &f.Panel1);
  EXPECT_EQ(f.chkSmooth.Text(), L"Smooth");
  EXPECT_EQ(f.chkSmooth.Bounds().top, f.CheckBox1.Bounds().top);
  EXPECT_GE(f.chkSmooth.Bounds().left, f.CheckBox1.Bounds().left + f.CheckBox1.Bounds().width);
  EXPECT_LE(f.chkSmooth.Bounds().left + f.chkSmooth.Bounds().width,
            f.chkWholePicture.Bounds().left);
  EXPECT_TRUE(f.chkSmooth.TabStop());
  EXPECT_EQ(f.chkSmooth.TabOrder(), f.CheckBox1.TabOrder() + 1);
  EXPECT_EQ(f.chkWholePicture.TabOrder(), f.chkSmooth.TabOrder() + 1);
  EXPECT_FALSE(f.chkSmooth.Checked());
}

TEST_F(SmoothTest, TickingRedrawsTheViewAndLeavesStartScreenAndFileAlone) {
  Start();
  LoadPicture(kPicture, 1920, 1080);
  form->btnPreview.UserClick();
  const gfx::Bitmap32 pushed = Pushed();
  const std::string ini = Ini();
  const gfx::Bitmap32 nearest = ViewPainted();
  desktop.ClearLog();

  form->chkSmooth.UserClick();
  const gfx::Bitmap32 smooth = ViewPainted();
  gfx::Bitmap32 expected(smooth.Width(), smooth.Height(), background::ImageView::kBackground);
  const gfx::Bitmap32& picture = form->ImgView321.Bitmap();
  gfx::StretchSmooth(expected, form->ImgView321.GetBitmapRect(), picture,
                     {0, 0, picture.Width(), picture.Height()});
  EXPECT_EQ(smooth, expected);
  EXPECT_NE(smooth, nearest);

  EXPECT_EQ(Pushed(), pushed);
  EXPECT_EQ(Ini(), ini);
  EXPECT_TRUE(desktop.LogTexts("UpdateLayeredWindow").empty());
  EXPECT_TRUE(desktop.LogTexts("WritePrivateProfileStringW").empty());

  form->chkSmooth.UserClick();
  EXPECT_EQ(ViewPainted(), nearest);
}

TEST_F(SmoothTest, ApplyPushesTheSmoothCropAndStoresTheChoice) {
  Start();
  LoadPicture(kPicture, 1920, 1080);
  form->chkSmooth.UserClick();
  form->btnPreview.UserClick();
  EXPECT_EQ(Pushed(), Expected(gfx::Sampling::Smooth));
  EXPECT_NE(Pushed(), Expected(gfx::Sampling::Nearest));
  EXPECT_EQ(Ini(),
            "[Settings]\r\nPicture=C:\\Pictures\\wide.bmp\r\nLeft=0\r\nTop=54\r\nWidth=160\r\n"
            "Height=90\r\nOpacity=255\r\nTilesOpacity=128\r\nSmooth=1\r\n");

  // Unticked after a ticked save: the 0 must be stored, or the next start
  // would tick it again.
  form->chkSmooth.UserClick();
  form->btnPreview.UserClick();
  EXPECT_EQ(Pushed(), Expected(gfx::Sampling::Nearest));
  EXPECT_EQ(SmoothLine(), "Smooth=0\r\n");
}

struct StoredCase {
  const char* line;  // the "Smooth" line of the file, if any
  bool ticked;
  const char* rewritten;  // the "Smooth" line after the restore's save
};

class StoredSmooth : public SmoothTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSmooth, ComesBackAtTheNextStart) {
  const StoredCase& c = GetParam();
  desktop.WriteFile(kPicture, BmpFile(800, 600));
  desktop.WriteFile(kIni, std::string("[Settings]\r\nPicture=C:\\Pictures\\wide.bmp\r\nLeft=11\r\n"
                                      "Top=0\r\nWidth=160\r\n") +
                              c.line);
  Start();
  Settle();  // the saved picture is read while the window shows
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_EQ(form->chkSmooth.Checked(), c.ticked);
  EXPECT_EQ(form->ImgView321.GetSampling(),
            c.ticked ? gfx::Sampling::Smooth : gfx::Sampling::Nearest);
  // The restore moves the opacity bar first, so its push is refused once and
  // made again.
  EXPECT_EQ(desktop.LogTexts("UpdateLayeredWindow").size(), 2u);
  EXPECT_TRUE(desktop.Find(shell.launcher)->hasPushedContent);
  EXPECT_EQ(SmoothLine(), c.rewritten);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredSmooth,
                         ::testing::Values(StoredCase{"", false,
                                                      ""},  // files from before stay as they were
                                           StoredCase{"Smooth=1\r\n", true, "Smooth=1\r\n"},
                                           StoredCase{"Smooth=0\r\n", false, "Smooth=0\r\n"},
                                           StoredCase{"Smooth=yes\r\n", false, "Smooth=0\r\n"}));

TEST_F(SmoothTest, ChoiceComesBackWithoutAPicture) {
  desktop.WriteFile(kIni, "[Settings]\r\nPicture=C:\\Pictures\\gone.bmp\r\nSmooth=1\r\n");
  Start();
  EXPECT_TRUE(form->chkSmooth.Checked());
  EXPECT_TRUE(form->ImgView321.Bitmap().Empty());
  EXPECT_TRUE(desktop.LogTexts("UpdateLayeredWindow").empty());
}

}  // namespace
}  // namespace veltrane::testing
