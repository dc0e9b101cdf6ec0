// A drag step as the user feels it: the pointer move plus the repaint of the
// view's back buffer, over a large picture in the main window's view.
#include <benchmark/benchmark.h>

#include "background/image_view.h"
#include "background/selection.h"

namespace {

using namespace veltrane;
using namespace veltrane::background;

struct DragDesk {
  DragDesk() {
    view.SetBounds({8, 6, 663, 481});
    sel = &SetUpSelection(view, [this] { return view.GetBitmapRect(); });
    view.SetScaleMode(ScaleMode::OptimalScaled);
    gfx::Bitmap32 picture(6000, 4000);
    for (int y = 0; y < picture.Height(); ++y) {
      gfx::Color32* row = picture.Row(y);
      for (int x = 0; x < picture.Width(); ++x)
        row[x] = gfx::Argb(255, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 77);
    }
    view.SetBitmap(std::move(picture));
    const gfx::IntRect b = view.GetBitmapRect();
    sel->SetLocation({float(b.left), float(b.top), float(b.left + 160), float(b.top + 90)});
    sel->SetMaxWidth(float(b.Width()));
    sel->SetMaxHeight(float(b.Width()) * 9 / 16);
    sel->SetVisible(true);
    view.Paint(buffer);  // the scaled picture is cached from here on
  }
  ImageView view{"ImgView321"};
  TSeleccionador* sel = nullptr;
  gfx::Bitmap32 buffer{663, 481};
};

// Alternates between two pointer positions so every step changes the rectangle.
void Drag(benchmark::State& state, int pressX, int pressY, int dx, int dy) {
  DragDesk desk;
  const gfx::IntRect b = desk.view.GetBitmapRect();
  desk.view.MouseDown(ui::MouseButton::Left, b.left + pressX, b.top + pressY);
  if (!desk.sel->IsDragging()) state.SkipWithError("the press did not start a drag");
  int i = 0;
  for (auto _ : state) {
    const int k = (i++ & 63);
    desk.view.MouseMove(b.left + pressX + k * dx, b.top + pressY + k * dy);
    desk.view.Paint(desk.buffer);
    benchmark::DoNotOptimize(desk.buffer.Data());
  }
  desk.view.MouseUp(ui::MouseButton::Left, 0, 0);
}

void BM_MoveStep(benchmark::State& state) { Drag(state, 80, 45, 3, 2); }
void BM_CornerDragStep(benchmark::State& state) { Drag(state, 159, 89, 4, 3); }

BENCHMARK(BM_MoveStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CornerDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
