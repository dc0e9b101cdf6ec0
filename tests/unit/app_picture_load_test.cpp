// Pictures that cost more than the program can give: refused in plain words
// through the button and at a restore, and the picture on view stays.
#include <new>

#include "app_fixture.h"

namespace veltrane::testing {
namespace {

// The simulated desktop, with a decoder that can be made to run out of memory.
class ScarceMemoryOs : public headless::HeadlessOs {
 public:
  using HeadlessOs::HeadlessOs;
  // Read at each decode, so a test may flip it while a window is open; it stays in force until set
  // back to false.
  bool outOfMemory = false;
  gfx::Bitmap32 DecodePicture(gfx::PictureFormat format,
                              const std::vector<std::uint8_t>& bytes) override {
    // Thrown before the bytes are looked at, so a stub of a file is enough to stand for a picture
    // that costs too much.
    if (outOfMemory) throw std::bad_alloc();
    return HeadlessOs::DecodePicture(format, bytes);
  }
};

class PictureLoadTest : public AppTest {
 protected:
  // Shares the fixture's desktop, so files written there are found through it. It is destroyed
  // before the base class's form, which is why the destructor below has to drop the window itself.
  ScarceMemoryOs scarce{desktop};
  const std::wstring kShown = L"C:\\Pictures\\shown.bmp";

  // The window goes first: it still talks to the desktop while it closes.
  ~PictureLoadTest() override { form.reset(); }

  // For a restore to fail, outOfMemory and the settings file must be set up before this call,
  // since the saved picture is decoded during start-up.
  void StartOnScarceMemory() {
    form = std::make_unique<app::TForm1>(scarce, ui);
    ui.Pump();
  }
  void Choose(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    desktop.WriteFile(path, bytes);
    ui.dialogAnswers.push_back(path);
    form->btnLoadPicture.UserClick();
    Settle();
  }
};

// A PNG header claiming 60000 x 60000 pixels, without pixel data.
const std::vector<std::uint8_t> kPngClaiming60000 = {
    0x89, 'P',  'N',  'G',  '\r', '\n', 0x1A, '\n', 0,    0,   0,   13,   'I',  'H',  'D',
    'R',  0,    0,    0xEA, 0x60, 0,    0,    0xEA, 0x60, 8,   2,   0,    0,    0,    0x0F,
    0xB0, 0xE2, 0x15, 0,    0,    0,    0,    'I',  'E',  'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// 16384 x 16384 pixels of run-length data in 60 bytes: only the end marker.
const std::vector<std::uint8_t> kRleClaimingGigabyte = {
    'B', 'M', 60, 0,    0, 0, 0, 0, 0, 0, 58, 0, 0, 0, 40, 0, 0,    0, 0, 0x40,
    0,   0,   0,  0x40, 0, 0, 1, 0, 8, 0, 1,  0, 0, 0, 2,  0, 0,    0, 0, 0,
    0,   0,   0,  0,    0, 0, 1, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0xFF, 0, 0, 1};

TEST_F(PictureLoadTest, TooLargeOrUnpayablePicturesAreRefusedAndTheShownOneStays) {
  struct Case {
    const wchar_t* path;
    const std::vector<std::uint8_t>& bytes;
    const wchar_t* message;
  };
  const Case cases[] = {
      {L"C:\\Pictures\\huge.png", kPngClaiming60000,
       L"C:\\Pictures\\huge.png\nThe picture is too large to handle (60000 x 60000 pixels)."},
      {L"C:\\Pictures\\sixty.bmp", kRleClaimingGigabyte, L"Bitmap image is not valid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    form.reset();
    ui.messageBoxes.clear();
    Start();
    LoadPicture(kShown, 800, 600);
    const gfx::FloatRect selection = form->Seleccionador()->Location();
    Choose(c.path, c.bytes);
    EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{c.message});
    EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
    EXPECT_EQ(form->Seleccionador()->Location(), selection);
  }
}

TEST_F(PictureLoadTest, MemoryRunningOutWhileDecodingIsAMessageNotTheEnd) {
  StartOnScarceMemory();
  desktop.WriteFile(kShown, BmpFile(800, 600));
  ui.dialogAnswers.push_back(kShown);
  form->btnLoadPicture.UserClick();
  Settle();
  scarce.outOfMemory = true;
  // 'I', 'I', 42, 0 is the opening mark of a little-endian TIFF; nothing more is needed, as the
  // decoder throws first.
  Choose(L"C:\\Pictures\\big.tif", {'I', 'I', 42, 0});
  EXPECT_EQ(MessageTexts(),
            std::vector<std::wstring>{
                L"C:\\Pictures\\big.tif\nThere is not enough memory to load the picture."});
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
}

TEST_F(PictureLoadTest, ARestoreThatRunsOutOfMemoryIsReportedAndTheProgramRunsOn) {
  const std::wstring saved = L"C:\\Pictures\\saved.tif";
  desktop.WriteFile(saved, std::vector<std::uint8_t>{'I', 'I', 42, 0});
  desktop.WriteFile(kIni, "[Settings]\r\nPicture=C:\\Pictures\\saved.tif\r\n");
  scarce.outOfMemory = true;
  StartOnScarceMemory();
  Settle();  // the saved picture is read while the window shows
  EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{
                                saved + L"\nThere is not enough memory to load the picture."});
  EXPECT_TRUE(form->ImgView321.Bitmap().Empty());
  // The window answers its buttons afterwards.
  scarce.outOfMemory = false;
  LoadPicture(kShown, 800, 600);
  EXPECT_EQ(form->ImgView321.Bitmap().Width(), 800);
}

TEST_F(PictureLoadTest, ARestoredPictureTooLargeToHoldIsReportedAtStart) {
  desktop.WriteFile(L"C:\\Pictures\\huge.png", kPngClaiming60000);
  desktop.WriteFile(kIni, "[Settings]\r\nPicture=C:\\Pictures\\huge.png\r\n");
  Start();
  Settle();  // the saved picture is read while the window shows
  EXPECT_EQ(MessageTexts(),
            std::vector<std::wstring>{
                L"C:\\Pictures\\huge.png\nThe picture is too large to handle (60000 x 60000 "
                L"pixels)."});
  EXPECT_FALSE(form->Seleccionador()->Visible());
}

}  // namespace
}  // namespace veltrane::testing
