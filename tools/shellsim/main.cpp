// A stand-in for the Windows 8 Start Screen, for systems (Wine) that have
// none. Without arguments it runs the shell; the other forms talk to a running
// one from a second process. See usage below.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "client.h"
#include "protocol.h"
#include "shell.h"

namespace {

constexpr wchar_t kUsage[] =
    L"usage: veltrane-shellsim [--searchpane-ms N] [--no-hook] [--no-hotkey] [--no-launcher]\n"
    L"       veltrane-shellsim --report FILE | --wait [MS] | --quit | --show-start |\n"
    L"                         --add-launcher | --restart\n";

bool ParseUnsigned(const std::wstring& text, unsigned& out) {
  if (text.empty() || text.size() > 9) return false;
  unsigned v = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    v = v * 10 + static_cast<unsigned>(c - L'0');
  }
  out = v;
  return true;
}

int Usage() {
  std::fputws(kUsage, stderr);
  return 64;
}

// The system's default window procedure answers SC_TASKLIST by starting
// taskman.exe; installed under that name, this program turns the request into
// the Start Screen coming up, as it does on Windows 8.
bool RunningAsTaskManager() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p; ++p) {
    if (*p == L'\\' || *p == L'/') name = p + 1;
  }
  std::wstring lower(name);
  for (auto& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  return lower == L"taskman.exe";
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  if (RunningAsTaskManager()) return shellsim::ShowStartScreen(true);

  // The runtime splits the command line for wide entry points.
  std::vector<std::wstring> args;
  for (int i = 1; i < __argc; ++i) args.emplace_back(__wargv[i]);

  shellsim::ShellOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& a = args[i];
    const bool hasNext = i + 1 < args.size();
    if (a == L"--report") {
      if (!hasNext || args.size() != 2) return Usage();
      return shellsim::WriteReport(args[i + 1]);
    } else if (a == L"--wait") {
      unsigned ms = 15000;
      if (hasNext && !ParseUnsigned(args[i + 1], ms)) return Usage();
      return shellsim::WaitForShell(ms);
    } else if (a == L"--quit" && args.size() == 1) {
      return shellsim::QuitShell(5000);
    } else if (a == L"--show-start" && args.size() == 1) {
      return shellsim::ShowStartScreen(false);
    } else if (a == L"--add-launcher" && args.size() == 1) {
      return shellsim::AskControl(shellsim::kAddLauncher);
    } else if (a == L"--restart" && args.size() == 1) {
      return shellsim::AskControl(shellsim::kRestartShell);
    } else if (a == L"--no-launcher") {
      options.launcherAtStart = false;
    } else if (a == L"--searchpane-ms" && hasNext) {
      if (!ParseUnsigned(args[++i], options.searchPaneMs) || options.searchPaneMs == 0) {
        return Usage();
      }
    } else if (a == L"--no-hook") {
      options.useHook = false;
    } else if (a == L"--no-hotkey") {
      options.useHotKey = false;
    } else {
      return Usage();
    }
  }
  return shellsim::RunShell(instance, options);
}
