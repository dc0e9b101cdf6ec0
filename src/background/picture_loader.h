// Reading and decoding picture files on the worker thread, so the window
// keeps answering while a large picture decodes. One request counts at a
// time: a newer one supersedes those before it, whose results are dropped.
// The caller, on the GUI thread, does everything that follows with the
// result (the view, the crop, the Start Screen, the settings).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/os.h"

namespace veltrane::background {

// A file the worker could not use, and why.
struct RefusedPicture {
  std::wstring path;
  bool tooSmall = false;  // read, but under the minimum size
  std::wstring message;   // otherwise: the reader's or decoder's words
};

struct PictureResult {
  std::wstring path;                    // the usable file; empty when there was none
  gfx::Bitmap32 picture;                // its picture, at least the minimum size
  std::vector<RefusedPicture> refused;  // in the order they were tried
  // One file read but too small: its picture, shown while the user is told.
  gfx::Bitmap32 tooSmallPicture;
};

class PictureLoader {
 public:
  enum class Mode {
    OneFile,      // the first path only: its picture, or why not
    FirstUsable,  // the paths in order until one is usable, the others refused
  };

  explicit PictureLoader(os::Os& os);
  // Waits for a decode under way; no result is posted after.
  ~PictureLoader();
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;

  // Hands the request to the worker, which posts `message` to `notify` when
  // it ends, with the request's number as wParam. Between files the worker
  // gives up a request that a newer one has superseded.
  void Start(std::vector<std::wstring> paths, Mode mode, os::Hwnd notify, std::uint32_t message);
  // For the posted message: the result when it belongs to the latest request,
  // nothing for a superseded one (or one already taken).
  std::optional<PictureResult> Take(std::uintptr_t request);
  // A request waits for its result.
  bool Pending() const { return pending_; }
  // Frees `picture` on the worker, after what it was given before: a large
  // picture's memory takes the window's thread milliseconds to give back.
  // The worker posts `message` to `notify` when done, with 0 (no request).
  void Discard(gfx::Bitmap32 picture, os::Hwnd notify, std::uint32_t message);

 private:
  struct Shared;
  os::Os& os_;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<os::Worker> worker_;  // created at the first request
  std::uintptr_t latest_ = 0;
  bool pending_ = false;
};

}  // namespace veltrane::background
