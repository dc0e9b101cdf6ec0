#include "background/picture_loader.h"

#include <atomic>
#include <mutex>
#include <new>

#include "background/crop_rect.h"
#include "background/picture_file.h"
#include "platform/error.h"
#include "platform/gfx/picture.h"

namespace veltrane::background {

// What the GUI thread and the worker share: which request is the latest, and
// the result the worker leaves for it.
struct PictureLoader::Shared {
  std::atomic<std::uintptr_t> latest{0};
  std::mutex mutex;
  std::uintptr_t resultFor = 0;
  PictureResult result;
};

namespace {

// On the worker: each file in turn until one is usable (or, for one file,
// just that one). Nothing for a request superseded on the way.
std::optional<PictureResult> Load(os::Os& os, const std::vector<std::wstring>& paths,
                                  PictureLoader::Mode mode,
                                  const std::atomic<std::uintptr_t>& latest,
                                  std::uintptr_t request) {
  PictureResult result;
  for (const std::wstring& path : paths) {
    if (latest.load() != request) return std::nullopt;
    RefusedPicture refusal{path, false, {}};
    try {
      gfx::Bitmap32 picture = ReadPictureFile(os, path);
      if (LargeEnoughToCrop(picture)) {
        result.path = path;
        result.picture = std::move(picture);
        return result;
      }
      refusal.tooSmall = true;
      if (mode == PictureLoader::Mode::OneFile) result.tooSmallPicture = std::move(picture);
    } catch (const Error& e) {
      refusal.message = e.Message();
    } catch (const std::bad_alloc&) {
      refusal.message = path + L"\n" + gfx::kNotEnoughMemoryText;
    }
    result.refused.push_back(std::move(refusal));
    if (mode == PictureLoader::Mode::OneFile) break;
  }
  return result;
}

}  // namespace

PictureLoader::PictureLoader(os::Os& os) : os_(os), shared_(std::make_shared<Shared>()) {}

PictureLoader::~PictureLoader() {
  shared_->latest = 0;  // a file under way is the last one the worker reads
  worker_.reset();
}

void PictureLoader::Start(std::vector<std::wstring> paths, Mode mode, os::Hwnd notify,
                          std::uint32_t message) {
  if (!worker_) worker_ = os_.CreateWorker();
  const std::uintptr_t request = ++latest_;
  shared_->latest = request;
  pending_ = true;
  worker_->Run(
      [&os = os_, shared = shared_, paths = std::move(paths), mode, request] {
        std::optional<PictureResult> result;
        try {
          result = Load(os, paths, mode, shared->latest, request);
        } catch (const std::bad_alloc&) {
          // Not even room for the words: Take tells of it.
        }
        if (!result) return;
        std::lock_guard lock(shared->mutex);
        if (shared->latest.load() != request) return;
        shared->resultFor = request;
        shared->result = std::move(*result);
      },
      notify, message, request);
}

void PictureLoader::Discard(gfx::Bitmap32 picture, os::Hwnd notify, std::uint32_t message) {
  if (picture.Empty()) return;
  if (!worker_) worker_ = os_.CreateWorker();
  auto held = std::make_shared<gfx::Bitmap32>(std::move(picture));
  worker_->Run([held] { *held = gfx::Bitmap32(); }, notify, message, 0);
}

std::optional<PictureResult> PictureLoader::Take(std::uintptr_t request) {
  if (!pending_ || request != latest_) return std::nullopt;
  pending_ = false;
  std::lock_guard lock(shared_->mutex);
  if (shared_->resultFor != request) {
    // The worker ended the latest request without a result: memory ran out.
    PictureResult nothing;
    nothing.refused.push_back({{}, false, kOutOfMemoryText});
    return nothing;
  }
  shared_->resultFor = 0;
  return std::move(shared_->result);
}

}  // namespace veltrane::background
