// The simulated worker: its jobs wait on the desktop and run on the test's
// thread, and a job that asks the system for more than it may ends the process.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/headless/os_headless.h"
#include "platform/headless/os_headless_shared.h"
#include "platform/scope_exit.h"

namespace veltrane::headless {

namespace {

class HeadlessWorker final : public os::Worker {
 public:
  HeadlessWorker(Desktop& desktop, HeadlessOs& os) : desktop_(desktop), os_(os) {}
  // Takes this worker's oldest queued job as the one under way and finishes it here; its later
  // ones are dropped and other workers' stay. The item is moved out before the erase, which would
  // destroy it, and runs last, when the queue no longer holds this worker's entries.
  ~HeadlessWorker() override {
    auto& work = desktop_.work;
    auto mine = [this](const Desktop::WorkItem& w) { return w.worker == this; };
    auto running = std::find_if(work.begin(), work.end(), mine);
    if (running == work.end()) return;
    Desktop::WorkItem item = std::move(*running);
    std::erase_if(work, mine);
    item.run();
  }
  void Run(std::function<void()> job, os::Hwnd notify, std::uint32_t message,
           std::uintptr_t wParam) override {
    // The message goes out after RunWorkerJob has cleared inWorkerJob_, so posting does not count
    // as a call from the job. Clearing `job` first releases whatever it captured before the
    // message is posted.
    desktop_.work.push_back({this, [this, job = std::move(job), notify, message, wParam]() mutable {
                               os_.RunWorkerJob(job);
                               job = nullptr;
                               os_.PostMessage(notify, message, wParam, 0);
                             }});
  }

 private:
  Desktop& desktop_;
  HeadlessOs& os_;
};

}  // namespace

void HeadlessOs::CheckWorkerCall(const std::string& call) const {
  if (!inWorkerJob_ || inWorkerCall_) return;
  std::fprintf(stderr,
               "HeadlessOs: %s called from a worker job; a job may only read files (and ask "
               "whether a path is a folder) and decode pictures\n",
               call.c_str());
  // abort need not flush open streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

void HeadlessOs::RunWorkerJob(const std::function<void()>& job) {
  inWorkerJob_ = true;
  // Resets the flag even when the job throws; otherwise later calls on this thread would still
  // count as the job's.
  const ScopeExit ended([this] { inWorkerJob_ = false; });
  job();
}

std::unique_ptr<os::Worker> HeadlessOs::CreateWorker() {
  CheckWorkerCall("CreateWorker");
  return std::make_unique<HeadlessWorker>(desktop_, *this);
}

}  // namespace veltrane::headless
