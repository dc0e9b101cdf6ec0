// Start Screen shell settings: the pattern catalogue, the tile row count and
// the colour strip.
#include "app/form1.h"
#include "app/pattern_grid.h"
#include "background/start_screen.h"
#include "shell/contract.h"
#include "shell/keys.h"
#include "shell/patterns.h"
#include "shell/row_count.h"

namespace veltrane::app {

namespace {
// Links the window's controls to the Start Screen's own settings. Clicking a pattern writes its
// accent, clears the custom picture and changes the large preview, while arrow keys only move the
// focus. The row count travels between SpinEdit1 and the registry, and Button3 is switched off
// when there is no stored value to delete. Patterns are numbered 1 to 20, but their resource ids
// and cells are indexed from 0, hence the n - 1 in several places.
constexpr wchar_t kRegistryAltered[] = L"Your Windows 8 Registry has been altered, please fix it!";
}

void TForm1::LoadSystemPicture(int resourceId, ui::Image& image, const std::wstring& type) {
  if (auto picture = shell::LoadSystemPicture(Os(), systemDir_, resourceId, type))
    image.SetPicture(std::move(*picture));
}

void TForm1::StartUpPatterns() {
  // One load of the library for all of them: each load costs more than a
  // thumbnail's decode.
  std::vector<shell::SystemPicture> wanted;
  std::vector<ui::Image*> shownIn;
  for (int n = 1; n <= 20; ++n) {
    wanted.push_back({shell::kPatternResourceIds[n - 1], shell::kPatternResourceType});
    shownIn.push_back(&Image(n));
  }
  wanted.push_back({shell::kColourStripResourceId, shell::kColourStripResourceType});
  shownIn.push_back(&Image502x52);
  wanted.push_back(
      {shell::kPatternResourceIds[0] + shell::kPreviewIdOffset, shell::kPatternResourceType});
  shownIn.push_back(&img320x240);
  shell::LoadSystemPictures(Os(), systemDir_, wanted, [&](std::size_t i, gfx::Bitmap32 picture) {
    shownIn[i]->SetPicture(std::move(picture));
  });
}

void TForm1::SetAccentBackground(int accentId) {
  if (shell::WriteAccent(Os(), accentId)) ShowStatus(L"ModernUI Start Screen Background changed!");
  // Takes the custom picture off the Start Screen.
  shellWatch_.Clear();
  appliedPath_.clear();
  UpdateTrayTip();
}

void TForm1::PatternClick(int n) {
  selectedPattern_ = n;
  SetPatternTabStop(n);
  SetAccentBackground(shell::kFirstAccentId - 1 + n);
  LoadSystemPicture(shell::kPatternResourceIds[n - 1] + shell::kPreviewIdOffset, img320x240,
                    std::wstring(shell::kPatternResourceType));
}

void TForm1::SetPatternTabStop(int n) {
  // Just one image is a tab stop, so Tab enters the group once and the arrows move within it.
  for (int k = 1; k <= 20; ++k) Image(k).SetTabStop(k == n);
}

bool TForm1::PatternKeyDown(int n, std::uint32_t vk) {
  std::vector<ui::Rect> cells;
  // Relies on Images being in number order, so that cell n - 1 is Image(n).
  for (const ui::Image& image : Images) cells.push_back(image.Bounds());
  const auto to = CellAfterArrow(cells, static_cast<std::size_t>(n - 1), vk);
  // False leaves the key to others. At an edge the same cell comes back, so the arrow still counts
  // as handled and the focus stays.
  if (!to) return false;
  const int next = static_cast<int>(*to) + 1;
  SetPatternTabStop(next);
  Image(next).TakeFocus();
  return true;
}

void TForm1::img320x240Click(ui::Control&) { shell::OpenStartScreen(Os(), Handle()); }

void TForm1::Image502x52Click(ui::Control&) {
  shell::PressWinI(Os());
  shell::PressEnd(Os());
  shell::PressEnter(Os());
}

void TForm1::ReadRowCount() {
  const shell::RowCountRead read = shell::ReadRowCountValue(Os());
  // A key that does not open is an error; a missing value is normal and means the default.
  if (!read.keyOpened) {
    ShowMessage(ui::MessageKind::Error, kRegistryAltered);
    return;
  }
  if (read.rows) {
    // Read as a signed 32-bit number, as the value was always read.
    SpinEdit1.SetValue(static_cast<std::int32_t>(*read.rows));
  } else {
    Button3.SetEnabled(false);
    SpinEdit1.SetValue(shell::kDefaultRowCount);
  }
}

void TForm1::WriteRowCount() {
  bool written = false;
  if (!shell::WriteRowCountValue(Os(), SpinEdit1.Value(), &written)) {
    ShowMessage(ui::MessageKind::Error, kRegistryAltered);
    return;
  }
  // Success alone does not prove that a value was stored, so the reset button waits for written.
  if (written) Button3.SetEnabled(true);
}

void TForm1::ResetRowCount() {
  if (!shell::DeleteRowCountValue(Os())) {
    ShowMessage(ui::MessageKind::Error, kRegistryAltered);
    return;
  }
  Button3.SetEnabled(false);
}

void TForm1::Button2Click(ui::Control&) {
  WriteRowCount();
  shell::RefreshStartScreen(Os(), Handle());
}

void TForm1::Button3Click(ui::Control&) {
  ResetRowCount();
  // Read after the delete, so SpinEdit1 shows the default again.
  ReadRowCount();
  shell::RefreshStartScreen(Os(), Handle());
}

void TForm1::ConnectShellHandlers() {
  for (int n = 1; n <= 20; ++n) {
    // n is captured by value, since the handler runs long after the loop has ended.
    Image(n).onClick = [this, n](ui::Control&) { PatternClick(n); };
    Image(n).onKeyDown = [this, n](std::uint32_t vk) { return PatternKeyDown(n, vk); };
  }
  img320x240.onClick = [this](ui::Control& s) { img320x240Click(s); };
  Image502x52.onClick = [this](ui::Control& s) { Image502x52Click(s); };
  Button2.onClick = [this](ui::Control& s) { Button2Click(s); };
  Button3.onClick = [this](ui::Control& s) { Button3Click(s); };
}

}  // namespace veltrane::app
