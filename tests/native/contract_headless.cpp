// The contract tests' backend for native runs: the headless simulation, with
// the test's folder and windows on a private simulated desktop.
#include <filesystem>
#include <memory>
#include <string>

#include "contract/contract_backend.h"
#include "platform/headless/desktop.h"
#include "platform/headless/os_headless.h"
#include "platform/headless/ui_headless.h"

namespace veltrane::contract {
namespace {

// Runs the shared contract tests against a single simulated desktop. The os and ui objects are
// both built on desktop_, so a file or window made through the helpers here is the same one that
// code reached through Os() and Ui() sees. RunFor ties the jobs, the pending messages and the
// clock together.
class HeadlessContractBackend final : public ContractBackend {
 public:
  HeadlessContractBackend() : os_(desktop_) {}

  os::Os& Os() override { return os_; }
  ui::Backend& Ui() override { return ui_; }
  // The worker thread gets on with its jobs while time passes.
  void RunFor(std::uint32_t ms) override {
    // FinishWork is called until it returns false. The loop body is empty because the call itself
    // does the work, and the messages are pumped afterwards, before the clock moves.
    while (desktop_.FinishWork()) {
    }
    ui_.Pump();
    desktop_.Advance(ms);
  }

  std::wstring TempDir() override {
    const std::wstring dir = L"C:\\Users\\Test\\AppData\\Local\\Temp\\veltrane-contract\\";
    desktop_.MakeFolder(dir);
    return dir;
  }

  os::Hwnd CreateTopLevelWindow(const std::wstring& className) override {
    return desktop_.AddWindow(className);
  }

  os::Hwnd CreateChildWindow(os::Hwnd parent, const std::wstring& className) override {
    return desktop_.AddWindow(className, parent);
  }

  void DestroyWindow(os::Hwnd hwnd) override { desktop_.RemoveWindow(hwnd); }

  void WriteFile(const std::wstring& path, const std::string& bytes) override {
    desktop_.WriteFile(path, bytes);
  }

  void MakeFolder(const std::wstring& path) override { desktop_.MakeFolder(path); }

  std::optional<std::uint32_t> LayeredPixel(os::Hwnd hwnd, int x, int y) override {
    const headless::Window* w = desktop_.Find(hwnd);
    if (!w || !w->hasPushedContent || x >= w->pushedWidth || y >= w->pushedHeight)
      return std::nullopt;
    return w->pushedContent.At(x, y);
  }

 private:
  // Must stay the first member: os_ and ui_ are constructed on it, and members are destroyed in
  // reverse order.
  headless::Desktop desktop_;
  headless::HeadlessOs os_;
  headless::HeadlessUi ui_{desktop_};
};

}  // namespace

std::unique_ptr<ContractBackend> MakeContractBackend() {
  return std::make_unique<HeadlessContractBackend>();
}

// On Linux this link names the running executable; read_symlink throws if it cannot be read.
std::filesystem::path TestProgramPath() { return std::filesystem::read_symlink("/proc/self/exe"); }

}  // namespace veltrane::contract
