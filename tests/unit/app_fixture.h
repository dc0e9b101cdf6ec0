// A simulated desktop with the program started on it, for tests that act like
// a user and then look at what the desktop holds.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.h"
#include "platform/headless/desktop.h"
#include "platform/headless/os_headless.h"
#include "platform/headless/ui_headless.h"

namespace veltrane::testing {

// A 24-bit bottom-up Windows bitmap of the given size; pixel (x, y) has red x,
// green y and blue 7 (mod 256), so crops can be traced back.
inline std::vector<std::uint8_t> BmpFile(int w, int h) {
  const int stride = (w * 3 + 3) & ~3;
  const std::uint32_t size = 54 + static_cast<std::uint32_t>(stride) * h;
  std::vector<std::uint8_t> b(size, 0);
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t at = 54 + static_cast<std::size_t>(h - 1 - y) * stride + x * 3;
      b[at] = 7;
      b[at + 1] = static_cast<std::uint8_t>(y);
      b[at + 2] = static_cast<std::uint8_t>(x);
    }
  return b;
}

inline std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

class AppTest : public ::testing::Test {
 protected:
  headless::Desktop desktop;
  headless::HeadlessOs os{desktop};
  headless::HeadlessUi ui{desktop};
  std::unique_ptr<app::TForm1> form;

  // The program's folder exists, as it does where the program file lies.
  // A Windows 8 profile has the shell's grid and accent keys.
  AppTest() {
    desktop.MakeFolder(L"C:\\Program Files\\Veltrane");
    desktop.CreateRegKey(L"Software\\Microsoft\\Windows\\CurrentVersion\\ImmersiveShell\\Grid");
    desktop.CreateRegKey(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent");
  }

  // Builds the main window (running the creation sequence) and delivers what
  // it posted, as the message loop would.
  app::TForm1& Start() {
    form = std::make_unique<app::TForm1>(os, ui);
    ui.Pump();
    return *form;
  }

  // The folder of the program and its settings file.
  static constexpr const wchar_t* kIni = L"C:\\Program Files\\Veltrane\\config.ini";

  std::vector<std::wstring> MessageTexts() const {
    std::vector<std::wstring> texts;
    for (const auto& m : ui.messageBoxes) texts.push_back(m.text);
    return texts;
  }
  // Puts a picture on the simulated disk and loads it through the dialog.
  void LoadPicture(const std::wstring& path, int w, int h) {
    desktop.WriteFile(path, BmpFile(w, h));
    ui.dialogAnswers.push_back(path);
    form->btnLoadPicture.UserClick();
  }
};

}  // namespace veltrane::testing
