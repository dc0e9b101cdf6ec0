// The custom Start Screen background: loading a picture, cropping and
// applying it, the opacity bars, the settings file and display changes.
#include "app/form1.h"
#include "background/crop.h"
#include "background/crop_rect.h"
#include "background/picture_file.h"
#include "background/settings_file.h"
#include "background/start_screen.h"
#include "platform/error.h"
#include "shell/keys.h"

namespace veltrane::app {

void TForm1::ConnectBackgroundHandlers() {
  btnLoadPicture.onClick = [this](ui::Control& s) { btnLoadPictureClick(s); };
  btnPreview.onClick = [this](ui::Control& s) { btnPreviewClick(s); };
  TrackBar1.onChange = [this](ui::Control& s) { TrackBar1Change(s); };
  TrackBar2.onChange = [this](ui::Control& s) { TrackBar2Change(s); };
  onDropFiles = [this](const std::vector<std::wstring>& files) { WMDropFiles(files); };
  SetAcceptsFiles(true);
  ImgView321.onDblClick = [this](int x, int y) { ImgView321DblClick(x, y); };
  chkSmooth.onClick = [this](ui::Control& s) { chkSmoothClick(s); };
  chkWholePicture.onClick = [this](ui::Control& s) { chkWholePictureClick(s); };
}

TForm1::ScreenSize TForm1::Screen() {
  return {Os().GetSystemMetrics(os::win::kSmCxScreen), Os().GetSystemMetrics(os::win::kSmCyScreen)};
}

std::uint8_t TForm1::StartScreenOpacity() const {
  // The cast keeps only the low eight bits, so the bar has to stay within 0 to 255: a position of
  // 256 would come out as 0.
  return static_cast<std::uint8_t>(TrackBar1.Position());
}

void TForm1::btnLoadPictureClick(ui::Control&) {
  // The lambda ends the ModalScope as soon as the dialog closes. Until then MustWait holds back
  // slideshow changes and commands; afterwards the user's own choice is loaded with nothing held.
  const auto chosen = [&] {
    const ModalScope modal(*this);
    return OpenPictureDialog1.Execute(*this, background::PictureFilters());
  }();
  if (!chosen) return;
  LoadChosenPicture(*chosen);
}

void TForm1::LoadChosenPicture(const std::wstring& path) {
  if (!Os().FileExists(path)) return;
  intake_.UserChose(path);
}

// A message whose read the loader does not hand back changes nothing, so a late one does no harm.
void TForm1::WMPictureRead(std::uintptr_t request) { intake_.PictureRead(request); }

void TForm1::UserReadBegins() {
  // A plain switch, not a count. If a second choice replaces a read under way, intake_ calls
  // UserReadEnded for the first before it begins the next.
  SetEnabled(false);
  SetCursor(ui::Cursor::Wait);
}

void TForm1::UserReadEnded() {
  SetCursor(ui::Cursor::Default);
  SetEnabled(true);
}

void TForm1::ShowWhileTelling(gfx::Bitmap32 picture, const std::wstring& text) {
  ImgView321.SetBitmap(std::move(picture));
  ShowMessage(ui::MessageKind::Error, text);
  // With the view empty again, ApplyAndSave stops at its first check until another picture is
  // accepted.
  ImgView321.ClearBitmap();
}

void TForm1::Accept(background::PictureResult& read, bool fit) {
  AcceptPicture(read.path, std::move(read.picture));
  // Has to follow AcceptPicture, because the fit is worked out from the rectangle of the bitmap
  // now in the view.
  if (fit) FitSelectionToPicture();
}

void TForm1::AcceptPicture(const std::wstring& path, gfx::Bitmap32 picture) {
  picturePath_ = path;
  intake_.Discard(ImgView321.ExchangeBitmap(std::move(picture)));
  const ScreenSize screen = Screen();
  seleccionador_->SetLocation(
      background::InitialSelection(ImgView321.GetBitmapRect(), screen.width, screen.height));
  cropScreen_ = screen;
  turnedCrop_.reset();  // it showed another picture
  seleccionador_->SetVisible(true);
  SetSelectionLimits(screen);
}

void TForm1::WMDropFiles(const std::vector<std::wstring>& files) {
  if (files.empty()) return;
  // Only the first of several dropped files counts.
  const std::wstring& path = files.front();
  if (!Os().FileExists(path)) {
    // The dialog only hands over files; a drop can bring a folder. Reading
    // it tells the user why nothing loads (the system's reason), and the
    // path of the picture shown stays as it was.
    background::ReadPictureFile(Os(), path);
    return;
  }
  LoadChosenPicture(path);
}

void TForm1::ImgView321DblClick(int x, int y) {
  const gfx::IntRect b = ImgView321.GetBitmapRect();
  // The right and bottom edges lie outside the picture: if it spans 0 to 800, x = 799 counts and x
  // = 800 does not.
  if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return;
  if (chkWholePicture.Checked()) return;  // the crop is set aside meanwhile
  FitSelectionToPicture();
}

void TForm1::FitSelectionToPicture() {
  const ScreenSize screen = Screen();
  cropScreen_ = screen;
  seleccionador_->StepTo(
      background::FitSelection(ImgView321.GetBitmapRect(), screen.width, screen.height));
}

void TForm1::SetSelectionLimits() { SetSelectionLimits(Screen()); }

void TForm1::SetSelectionLimits(ScreenSize screen) {
  const background::SizeLimits limits =
      background::SelectionLimits(ImgView321.GetBitmapRect(), screen.width, screen.height);
  seleccionador_->SetMaxWidth(limits.maxWidth);
  seleccionador_->SetMaxHeight(limits.maxHeight);
  seleccionador_->SetMinWidth(limits.minWidth);
  seleccionador_->SetMinHeight(limits.minHeight);
}

void TForm1::btnPreviewClick(ui::Control&) { ApplyAndSave(OpenStartScreen::Yes); }

void TForm1::ApplyAndSave(OpenStartScreen openStartScreen) {
  if (ImgView321.Bitmap().Empty()) {
    ShowMessage(ui::MessageKind::Information, L"Please load a picture first!");
    return;
  }
  const ScreenSize screen = Screen();
  gfx::Bitmap32 onScreen =
      chkWholePicture.Checked()
          ? background::WholePictureToScreen(ImgView321.Bitmap(), screen.width, screen.height,
                                             ImgView321.GetSampling())
          : background::CropToScreen(ImgView321.Bitmap(), seleccionador_->Location(),
                                     ImgView321.GetBitmapRect(), screen.width, screen.height,
                                     ImgView321.GetSampling());
  shellWatch_.Push(std::move(onScreen));
  appliedPath_ = picturePath_;
  if (openStartScreen == OpenStartScreen::Yes) shell::OpenStartScreen(Os(), Handle());
  UpdateTrayTip();
  SaveSettings();
}

void TForm1::TrackBar1Change(ui::Control&) {
  shellWatch_.LauncherOpacityChosen();
  lblStartScreenOpacity.SetText(
      background::StartScreenOpacityChanged(Os(), kStartScreenWindows, TrackBar1.Position()));
}

void TForm1::TrackBar2Change(ui::Control&) {
  shellWatch_.TilesOpacityChosen();
  if (auto label = background::TilesOpacityChanged(Os(), kStartScreenWindows, TrackBar2.Position(),
                                                   TrackBar2.Max()))
    lblTilesOpacity.SetText(*label);
}

void TForm1::SaveSettings() {
  background::SettingsFile file(Os());
  const gfx::FloatRect crop = seleccionador_->Location();
  background::SavedState state{picturePath_,
                               crop,
                               TrackBar1.Position(),
                               TrackBar2.Position(),
                               chkSmooth.Checked(),
                               chkWholePicture.Checked(),
                               {}};
  // Once config.ini keeps a crop for each orientation, both stay current:
  // a new picture's other one starts as this one turned.
  std::optional<gfx::FloatRect> other;
  if (turnedCrop_) {
    other = turnedCrop_->rect;
  } else if (background::HasPortraitCrop(file)) {
    other = background::ReshapedSelection(crop, ImgView321.GetBitmapRect(), cropScreen_.height,
                                          cropScreen_.width);
  }
  if (other) {
    const bool portrait = background::IsPortrait(cropScreen_.width, cropScreen_.height);
    state.selection = portrait ? *other : crop;
    state.portraitSelection = portrait ? crop : *other;
  }
  background::SaveSettings(file, state);
}

void TForm1::LoadSettings() {
  background::SettingsFile file(Os());
  if (!file.Exists()) {
    background::WriteDefaultSettings(file, TrackBar2.Max());
    return;
  }
  // Before the picture, so the view draws it the chosen way from the start
  // and the choice comes back even when the picture is gone.
  chkSmooth.SetChecked(background::ReadSmooth(file));
  chkWholePicture.SetChecked(background::ReadWholePicture(file));
  picturePath_ = file.Read(background::key::kPicture);
  if (picturePath_.empty() || !Os().FileExists(picturePath_)) return;
  // The window shows meanwhile; a large picture takes a while to decode.
  intake_.StartUpRead(picturePath_);
}

void TForm1::RestoreSaved(background::PictureResult& read) {
  background::SettingsFile file(Os());
  ImgView321.SetBitmap(std::move(read.picture));
  const ScreenSize screen = Screen();
  const gfx::IntRect shown = ImgView321.GetBitmapRect();
  const bool portrait = background::IsPortrait(screen.width, screen.height);
  const bool both = background::HasPortraitCrop(file);
  const background::SavedCrop saved = background::ReadSavedCrop(file, both && portrait);
  seleccionador_->SetLocation(background::RestoredCrop(saved.left, saved.top, saved.width, shown,
                                                       screen.width, screen.height));
  cropScreen_ = screen;
  if (both) {
    // Made for this screen turned; a turn to other proportions refits it.
    const ScreenSize turned{screen.height, screen.width};
    const background::SavedCrop other = background::ReadSavedCrop(file, !portrait);
    turnedCrop_ = KeptCrop{background::RestoredCrop(other.left, other.top, other.width, shown,
                                                    turned.width, turned.height),
                           turned};
  }
  TrackBar1.SetPosition(file.Read(background::key::kOpacity));
  TrackBar1Change(*this);
  TrackBar2.SetPosition(background::ReadTilesOpacity(file, TrackBar2.Max()));
  TrackBar2Change(*this);
  seleccionador_->SetVisible(true);
  SetSelectionLimits(screen);
  ApplyAndSave(OpenStartScreen::No);
}

void TForm1::chkSmoothClick(ui::Control&) {
  // ApplyAndSave scales with the view's sampling too, so this choice also affects the next picture
  // applied, not just the display.
  ImgView321.SetSampling(chkSmooth.Checked() ? gfx::Sampling::Smooth : gfx::Sampling::Nearest);
}

void TForm1::chkWholePictureClick(ui::Control&) {
  seleccionador_->SetWhole(chkWholePicture.Checked());
}

void TForm1::WMDisplayChange() {
  if (const os::Hwnd launcher = background::FindLauncher(Os(), kStartScreenWindows)) {
    background::SetLayeredStyle(Os(), launcher, false);
    Os().RedrawWindow(launcher, os::win::kRedrawForLauncher);
    background::SetLayeredStyle(Os(), launcher, true);
    Os().SetLayeredWindowAttributes(launcher, 0, StartScreenOpacity(), os::win::kLwaAlpha);
  }
  // A screen turned upright may leave the window beyond its new edge.
  KeepOnWorkArea();
  // Nothing to re-apply: the user asked for nothing, so no box asks for a
  // picture and config.ini stays as it is.
  if (ImgView321.Bitmap().Empty()) return;
  FollowScreen(Screen());
  ApplyAndSave(OpenStartScreen::No);
}

void TForm1::FollowScreen(ScreenSize screen) {
  const ScreenSize was = cropScreen_;
  cropScreen_ = screen;
  if (background::SameProportions(was.width, was.height, screen.width, screen.height)) return;
  const gfx::IntRect shown = ImgView321.GetBitmapRect();
  const gfx::FloatRect crop = seleccionador_->Location();
  gfx::FloatRect next = background::ReshapedSelection(crop, shown, screen.width, screen.height);
  if (background::IsPortrait(was.width, was.height) !=
      background::IsPortrait(screen.width, screen.height)) {
    if (turnedCrop_) {
      const gfx::FloatRect& kept = turnedCrop_->rect;
      next = background::SameProportions(turnedCrop_->screen.width, turnedCrop_->screen.height,
                                         screen.width, screen.height)
                 ? kept
                 : background::RestoredCrop(kept.left, kept.top,
                                            static_cast<double>(kept.right) - kept.left, shown,
                                            screen.width, screen.height);
    }
    turnedCrop_ = KeptCrop{crop, was};
  }
  seleccionador_->SetLocation(next);
  SetSelectionLimits(screen);
}

}  // namespace veltrane::app
