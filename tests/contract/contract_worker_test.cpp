// The worker thread as picture loading relies on it on both backends: jobs
// run in the order given, the system's decoders work inside a job, and a
// job's message reaches the window only once the job has ended.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "background/picture_file.h"
#include "contract/contract_fixture.h"
#include "platform/error.h"

namespace veltrane::contract {
namespace {

constexpr std::uint32_t kDone = os::win::kWmApp + 7;

// 4 x 3 red PNG.
const char kPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00"
    "\x04\x00\x00\x00\x03\x08\x06\x00\x00\x00\xb4\xf4\xae\xc6\x00\x00\x00\x1e\x49"
    "\x44\x41\x54\x08\xd7\x4d\xca\xb1\x0d\x00\x00\x0c\xc2\x30\xd3\xff\x7f\xa6\x2b"
    "\x19\xad\xa4\xd4\x74\x90\xb1\xec\x91\xf2\x9c\x40\x06\x01\xff\xeb\xe9\xbc\x00"
    "\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

class Listener : public ui::Form {
 public:
  using ui::Form::Form;
  std::vector<std::uintptr_t> heard;
  std::function<void()> onHeard;
  bool OnMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                 std::intptr_t* result) override {
    if (msg != kDone) return ui::Form::OnMessage(msg, wParam, lParam, result);
    heard.push_back(wParam);
    onHeard();
    *result = 0;
    return true;
  }
};

// Holds a job on a thread of its own until the test lets it go. A job that
// runs on the test's own thread (the simulation runs them there) cannot
// overlap the window, so it is never held.
class Gate {
 public:
  void Wait(int n) {
    if (std::this_thread::get_id() == owner_) return;
    std::unique_lock lock(mutex_);
    // Bounded, so a broken worker fails the test rather than hanging it.
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return open_ >= n; });
  }
  void Open(int n) {
    {
      std::lock_guard lock(mutex_);
      open_ = n;
    }
    changed_.notify_all();
  }

 private:
  const std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  int open_ = 0;
};

TEST_F(ContractTest, WorkerJobsRunInOrderDecodeAndAreHeardOnceEnded) {
  Listener form("Form1", Backend().Ui(),
                L"VeltraneContractWorker" + std::to_wstring(Os().TickCount() % 100000));
  form.CreateWindow();
  const std::wstring path = Backend().TempDir() + L"red.png";
  Backend().WriteFile(path, std::string(kPng, sizeof kPng - 1));

  std::mutex mutex;
  std::vector<std::wstring> done;  // what the jobs did, in order
  std::vector<std::size_t> doneWhenHeard;
  std::atomic<bool> firstBegan{false};
  Gate gate;
  form.onHeard = [&] {
    std::lock_guard lock(mutex);
    doneWhenHeard.push_back(done.size());
  };
  const auto record = [&](std::wstring what) {
    std::lock_guard lock(mutex);
    done.push_back(std::move(what));
  };
  const auto pumpUntil = [&](auto condition) {
    for (int i = 0; i < 400 && !condition(); ++i) Backend().RunFor(25);
  };
  {
    std::unique_ptr<os::Worker> worker = Os().CreateWorker();
    worker->Run(
        [&] {
          firstBegan = true;
          gate.Wait(1);
          try {
            const gfx::Bitmap32 picture = background::ReadPictureFile(Os(), path);
            record(std::to_wstring(picture.Width()) + L"x" + std::to_wstring(picture.Height()));
          } catch (const Error& e) {
            record(e.Message());
          }
        },
        form.Handle(), kDone, 1);
    pumpUntil([&] { return firstBegan.load(); });
    // Given while the first job is held: they wait behind it, in this order.
    worker->Run(
        [&] {
          gate.Wait(2);
          record(L"second");
        },
        form.Handle(), kDone, 2);
    worker->Run([&] { record(L"third"); }, form.Handle(), kDone, 3);
    // A message posted before its job ended is heard here, with nothing done.
    Backend().RunFor(25);
    gate.Open(1);
    pumpUntil([&] { return !form.heard.empty(); });
    gate.Open(2);
    pumpUntil([&] { return form.heard.size() >= 3; });
  }
  EXPECT_THAT(form.heard, ::testing::ElementsAre(1u, 2u, 3u));
  EXPECT_THAT(done, ::testing::ElementsAre(L"4x3", L"second", L"third"));
  ASSERT_EQ(doneWhenHeard.size(), 3u);
  EXPECT_EQ(doneWhenHeard[0], 1u);
  EXPECT_GE(doneWhenHeard[1], 2u);
  EXPECT_EQ(doneWhenHeard[2], 3u);
}

}  // namespace
}  // namespace veltrane::contract
