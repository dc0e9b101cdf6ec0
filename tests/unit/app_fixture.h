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
#include "bmp_file.h"
#include "platform/headless/desktop.h"
#include "platform/headless/os_headless.h"
#include "platform/headless/ui_headless.h"
#include "shell/contract.h"

namespace veltrane::testing {

inline std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Every control under `root`, `root` among them, by its name.
inline std::map<std::string, const ui::Control*> ControlsByName(const ui::Control& root) {
  std::map<std::string, const ui::Control*> all;
  std::function<void(const ui::Control&)> walk = [&](const ui::Control& c) {
    all[c.Name()] = &c;
    for (const ui::Control* child : c.Children()) walk(*child);
  };
  walk(root);
  return all;
}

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
    desktop.CreateRegKey(std::wstring(shell::kGridKey));
    desktop.CreateRegKey(std::wstring(shell::kAccentKey));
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
  // The worker finishes what it was given and the window takes its answers,
  // as the message loop would, until nothing more waits.
  void Settle() {
    do ui.Pump();
    while (desktop.FinishWork());
  }
  // A right click on the tray icon: its menu opens and takes whatever
  // choice the test queued, or none.
  void RightClickTray() {
    std::intptr_t result = 0;
    form->OnMessage(app::TForm1::kTrayCallbackMessage, 100, os::win::kWmRButtonDown, &result);
  }
  // The tray menu opened and `path` chosen in it (empty: dismissed).
  void TrayMenu(std::vector<std::wstring> path) {
    ui.menuChoices.push_back(std::move(path));
    RightClickTray();
  }
  // Whether the tray menu shows the entry `text` ticked, as it opens.
  bool TrayEntryTicked(const std::wstring& text) {
    TrayMenu({});
    for (const ui::MenuItem& m : ui.shownMenus.back().items)
      if (ui::WithoutAccessKeys(m.text) == text) return m.checked;
    ADD_FAILURE() << "no tray menu entry " << Narrow(text);
    return false;
  }
  // The user picks the slideshow's folder from the tray icon's menu.
  void ChooseSlideshowFolder(const std::wstring& folder) {
    ui.folderAnswers.push_back(folder);
    TrayMenu({L"Slideshow folder\u2026"});
    Settle();
  }
  // Puts a picture on the simulated disk and loads it through the dialog.
  void LoadPicture(const std::wstring& path, int w, int h) {
    desktop.WriteFile(path, BmpFile(w, h));
    ui.dialogAnswers.push_back(path);
    form->btnLoadPicture.UserClick();
    Settle();
  }
};

// The program on a desktop whose shell runs the Start Screen: its launcher
// and tile surface windows, as the shell makes them.
class StartScreenAppTest : public AppTest {
 protected:
  headless::Desktop::StartScreen shell = desktop.AddStartScreen();

  headless::Window& Launcher() { return *desktop.Find(shell.launcher); }
  // As the running shell leaves its launcher: a layered window, so a push
  // lands at the first try.
  void LayerTheLauncher() { Launcher().exStyle |= 0x80000; }
};

}  // namespace veltrane::testing
