// The open dialog as a user meets it over one run: it comes back on the filter
// last chosen, and it cannot hand over a file that is not there.
#include "app_fixture.h"

namespace veltrane::testing {
namespace {

class OpenDialogTest : public AppTest {};

TEST_F(OpenDialogTest, TheOpenDialogComesBackOnTheFilterLastChosen) {
  Start();
  desktop.WriteFile(L"C:\\Pictures\\a.bmp", BmpFile(800, 600));
  ui.dialogFilterChoices.push_back(5);  // "Bitmaps", then the file
  ui.dialogAnswers.push_back(L"C:\\Pictures\\a.bmp");
  form->btnLoadPicture.UserClick();
  Settle();
  ui.dialogAnswers.push_back(std::nullopt);  // looked, cancelled
  form->btnLoadPicture.UserClick();
  ui.dialogAnswers.push_back(L"C:\\Pictures\\a.bmp");
  form->btnLoadPicture.UserClick();
  ASSERT_EQ(ui.dialogs.size(), 3u);
  EXPECT_EQ(ui.dialogs[0].openedOnFilter, 0);
  EXPECT_EQ(ui.dialogs[1].openedOnFilter, 5);
  EXPECT_EQ(ui.dialogs[2].openedOnFilter, 5);
  EXPECT_EQ(ui.dialogs[0].filters[5].pattern, L"*.bmp");

  // A new run starts on the first filter again.
  form.reset();
  Start();
  ui.dialogAnswers.push_back(std::nullopt);
  form->btnLoadPicture.UserClick();
  EXPECT_EQ(ui.dialogs.back().openedOnFilter, 0);
}

TEST_F(OpenDialogTest, TheOpenDialogRefusesAFileThatIsNotThere) {
  Start();
  LoadPicture(L"C:\\Pictures\\a.bmp", 800, 600);
  ui.dialogAnswers.push_back(L"C:\\Pictures\\gone.png");
  form->btnLoadPicture.UserClick();
  EXPECT_EQ(ui.dialogs.back().refused, std::vector<std::wstring>{L"C:\\Pictures\\gone.png"});
  // Nothing of the earlier choice is lost: a later save keeps a real picture.
  EXPECT_EQ(form->PicturePath(), L"C:\\Pictures\\a.bmp");
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
}

}  // namespace
}  // namespace veltrane::testing
