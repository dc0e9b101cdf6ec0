// What the contract tests need from a backend beyond the OS boundary itself:
// a place to write files and windows of their own to look up and change.
// Native runs get the headless simulation; the Windows test binary gets the
// real system under Wine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/os.h"
#include "platform/ui/ui.h"

namespace veltrane::contract {

class ContractBackend {
 public:
  virtual ~ContractBackend() = default;
  virtual os::Os& Os() = 0;
  // The widget backend on the same desktop.
  virtual ui::Backend& Ui() = 0;
  // An empty, writable folder for this test, as a Windows path with a
  // trailing backslash; removed with the backend.
  virtual std::wstring TempDir() = 0;
  // Lets `ms` milliseconds pass while the program's messages are delivered
  // (timers tick).
  virtual void RunFor(std::uint32_t ms) = 0;
  virtual os::Hwnd CreateTopLevelWindow(const std::wstring& className) = 0;
  virtual os::Hwnd CreateChildWindow(os::Hwnd parent, const std::wstring& className) = 0;
  virtual void DestroyWindow(os::Hwnd hwnd) = 0;
  // A file with these bytes, and a folder; both by full Windows path, inside
  // TempDir(). Throws when they cannot be made.
  virtual void WriteFile(const std::wstring& path, const std::string& bytes) = 0;
  virtual void MakeFolder(const std::wstring& path) = 0;
  // The colour at (x, y) of what was last pushed as the window's layered
  // content (0xAARRGGBB, alpha not compared), or nothing when it holds none.
  // Exact for content pushed fully opaque.
  virtual std::optional<std::uint32_t> LayeredPixel(os::Hwnd hwnd, int x, int y) = 0;
};

// Defined once per test binary (tests/native for headless, tests/win32 for Win32).
std::unique_ptr<ContractBackend> MakeContractBackend();
// The running test program's file, to find data kept beside the sources.
std::filesystem::path TestProgramPath();

}  // namespace veltrane::contract
