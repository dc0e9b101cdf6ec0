// The worker thread: a queue of jobs, COM for the imaging component, and a
// posted message after each job. What the jobs do is decided above.
#include <objbase.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/win32/decode_win32.h"
#include "platform/win32/os_win32.h"

namespace veltrane::win32 {
namespace {

class Win32Worker final : public os::Worker {
 public:
  Win32Worker() : thread_([this] { Loop(); }) {}
  ~Win32Worker() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      queue_.clear();
    }
    wake_.notify_one();
    thread_.join();
  }

  void Run(std::function<void()> job, os::Hwnd notify, std::uint32_t message,
           std::uintptr_t wParam) override {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back({std::move(job), notify, message, wParam});
    }
    wake_.notify_one();
  }

 private:
  struct Item {
    std::function<void()> job;
    os::Hwnd notify;
    std::uint32_t message;
    std::uintptr_t wParam;
  };

  void Loop() {
    // Its decodes need COM: a multithreaded apartment, for the thread's life
    // (why: see Win32Ui::PrepareApplication).
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    Serve();
    if (SUCCEEDED(com)) ::CoUninitialize();
  }

  void Serve() {
    const KeptImagingFactory factory;  // goes before the thread's COM
    for (;;) {
      Item item;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        item = std::move(queue_.front());
        queue_.pop_front();
      }
      item.job();
      item.job = nullptr;  // its captures go before the caller hears
      ::PostMessageW(reinterpret_cast<HWND>(item.notify), item.message, item.wParam, 0);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Item> queue_;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once the rest is ready
};

}  // namespace

std::unique_ptr<os::Worker> Win32Os::CreateWorker() { return std::make_unique<Win32Worker>(); }

}  // namespace veltrane::win32
