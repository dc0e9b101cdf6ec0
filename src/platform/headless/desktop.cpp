/*
 * Holds the state of a simulated desktop in memory, except file contents, which live in a
 * temporary host folder. Windows sit in a map ordered by ever-growing handles, so map order is
 * creation order and the lookups rely on it. Events for the program are only queued in `posted`;
 * nothing here delivers them. One virtual clock, `now_`, drives the timers and stamps the call log
 * and key events, so time moves only when a caller moves it. Every file path goes through HostPath
 * and every registry path through RegPathKey, so two spellings that normalise alike reach the same
 * entry. Injected faults wait until a caller takes them with the matching Take method.
 */
#include "platform/headless/desktop.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "platform/headless/text.h"
#include "shell/contract.h"

namespace veltrane::headless {

namespace {

// Window keeps this style bit apart from its `visible` flag, so AddStartScreen and InjectKey set
// both for the windows they make.
constexpr std::uint32_t kWsVisible = 0x10000000;
// Set by the build to the manifest that the resource script embeds.
constexpr const char* kProgramManifestFile = VELTRANE_PROGRAM_MANIFEST;

// mkdtemp creates the folder and overwrites the six X characters in place with a unique suffix. It
// therefore needs a writable buffer, and `pattern` holds the real path only after the call
// succeeds.
std::filesystem::path MakePrivateFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "veltrane-desktop-XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("cannot create the simulated desktop's folder");
  return pattern;
}

}  // namespace

Desktop::Desktop() : root_(MakePrivateFolder()) {
  // A manifest that cannot be opened is no error here: programManifest just stays empty.
  if (std::ifstream manifest{kProgramManifestFile, std::ios::binary}) {
    programManifest.assign(std::istreambuf_iterator<char>(manifest), {});
  }
  systemMessages = {
      {2, L"The system cannot find the file specified.\r\n"},
      {3, L"The system cannot find the path specified.\r\n"},
      {5, L"Access is denied.\r\n"},
      {6, L"The handle is invalid.\r\n"},
      {87, L"The parameter is incorrect.\r\n"},
      {126, L"The specified module could not be found.\r\n"},
      {234, L"More data is available.\r\n"},
      {1314, L"A required privilege is not held by the client.\r\n"},
      {1400, L"Invalid window handle.\r\n"},
  };
}

Desktop::~Desktop() {
  // The overload with an error code reports a failed removal instead of throwing; an exception
  // leaving a destructor would end the process.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

// --- windows -----------------------------------------------------------------

os::Hwnd Desktop::AddWindow(const std::wstring& className, os::Hwnd parent, bool ownedByProgram) {
  Window w;
  w.hwnd = nextHwnd_;
  // Handles run 1000, 1002, 1004 and so on. They must keep growing: FindTopLevel and FindChild
  // take map order for age.
  nextHwnd_ += 2;
  w.className = className;
  w.parent = parent;
  w.ownedByProgram = ownedByProgram;
  windows_.emplace(w.hwnd, std::move(w));
  const os::Hwnd made = nextHwnd_ - 2;
  // The notice is queued, not delivered, so a caller such as AddStartScreen can still set
  // visibility and style before the program hears of the window. Windows of the program itself are
  // not announced.
  if (!ownedByProgram)
    for (const CreationWatch& watch : creationWatches)
      posted.push_back({watch.notify, watch.message, made, 0});
  return made;
}

void Desktop::RemoveWindow(os::Hwnd hwnd) {
  // Works as a breadth-first list: each handle found is appended and later searched for children
  // of its own, so grandchildren go too. The erasing waits until the search is done, because
  // erasing inside the loop over windows_ would invalidate its iterator.
  std::vector<os::Hwnd> doomed{hwnd};
  for (std::size_t i = 0; i < doomed.size(); ++i)
    for (const auto& [h, w] : windows_)
      if (w.parent == doomed[i]) doomed.push_back(h);
  for (os::Hwnd h : doomed) windows_.erase(h);
}

Window* Desktop::Find(os::Hwnd hwnd) {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : &it->second;
}

const Window* Desktop::Find(os::Hwnd hwnd) const {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : &it->second;
}

os::Hwnd Desktop::FindTopLevel(const std::wstring& className) const {
  // Walks from the highest handle down, so the newest match wins. FindChild walks upwards and
  // returns the oldest.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if (it->second.parent == 0 && EqualNoCase(it->second.className, className)) return it->first;
  return 0;
}

os::Hwnd Desktop::FindChild(os::Hwnd parent, const std::wstring& className) const {
  for (const auto& [h, w] : windows_)
    if (w.parent == parent && EqualNoCase(w.className, className)) return h;
  return 0;
}

std::vector<os::Hwnd> Desktop::Windows() const {
  std::vector<os::Hwnd> out;
  for (const auto& [h, w] : windows_) out.push_back(h);
  return out;
}

Desktop::StartScreen Desktop::AddStartScreen() {
  StartScreen s;
  s.launcher = AddWindow(std::wstring(shell::kLauncherClass));
  s.tiles = AddWindow(std::wstring(shell::kTileSurfaceClass), s.launcher);
  Find(s.launcher)->visible = true;
  Find(s.tiles)->visible = true;
  Find(s.launcher)->style = static_cast<std::int32_t>(kWsVisible);
  Find(s.tiles)->style = static_cast<std::int32_t>(kWsVisible);
  return s;
}

// The order shows in `posted`: the creation notices for the new launcher and tiles come before
// TaskbarCreated, so the new Start Screen already exists when the program handles that message.
// Removing every old launcher first leaves the new one as the only match for FindTopLevel.
Desktop::StartScreen Desktop::RestartShell() {
  const std::wstring launcherClass(shell::kLauncherClass);
  while (const os::Hwnd old = FindTopLevel(launcherClass)) RemoveWindow(old);
  trayIcons.clear();
  const StartScreen made = AddStartScreen();
  const std::uint32_t taskbarCreated = RegisterMessage(L"TaskbarCreated");
  for (const auto& [h, w] : windows_)
    if (w.ownedByProgram && w.parent == 0) posted.push_back({h, taskbarCreated, 0, 0});
  return made;
}

std::uint32_t Desktop::RegisterMessage(const std::wstring& name) {
  const std::wstring key = FoldCase(name);
  auto it = registeredMessages.find(key);
  if (it != registeredMessages.end()) return it->second;
  // The number comes from the table's size: the first name gets 0xC000, the second 0xC001. This
  // stays unique only as long as entries are never removed from registeredMessages.
  const auto number = static_cast<std::uint32_t>(0xC000 + registeredMessages.size());
  registeredMessages[key] = number;
  return number;
}

void Desktop::SleepMachine(std::uint64_t ms) {
  now_ += ms;
  // Shifting each due time by the length of the sleep keeps the remaining wait unchanged. With the
  // clock at 200 and a timer due at 500, a sleep of 1000 gives 1200 and 1500, still 300 ms to go.
  for (auto& [id, timer] : timers_) timer.dueAt += ms;
  // The event is the outer loop, so every top-level window of the program has the automatic resume
  // queued before any gets the second event.
  for (const std::uintptr_t event :
       {os::win::kPbtApmResumeAutomatic, os::win::kPbtApmResumeSuspend})
    for (const auto& [h, w] : windows_)
      if (w.ownedByProgram && w.parent == 0)
        posted.push_back({h, os::win::kWmPowerBroadcast, event, 0});
}

std::intptr_t Desktop::DefaultWindowProc(os::Hwnd hwnd, std::uint32_t msg, std::uintptr_t wParam,
                                         std::intptr_t lParam) {
  LogCall("DefWindowProcW(" + std::to_string(hwnd) + ", " + std::to_string(msg) + ", " +
          std::to_string(wParam) + ", " + std::to_string(lParam) + ")");
  // The low four bits of a system command are the system's own.
  if (msg == os::win::kWmSysCommand && (wParam & 0xFFF0) == os::win::kScTaskList) {
    ++startScreenShownCount;
    // With no launcher, FindTopLevel gives 0, which is never a handle, so Find returns nullptr and
    // only the count changes.
    if (Window* launcher = Find(FindTopLevel(std::wstring(shell::kLauncherClass))))
      launcher->visible = true;
  }
  return 0;
}

// --- clock -------------------------------------------------------------------

void Desktop::Advance(std::uint64_t ms) {
  const std::uint64_t target = now_ + ms;
  for (;;) {
    auto next = timers_.end();
    // The strict comparison keeps the first timer found among equal due times, which is the one
    // with the lowest id.
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
      if (it->second.dueAt <= target &&
          (next == timers_.end() || it->second.dueAt < next->second.dueAt))
        next = it;
    if (next == timers_.end()) break;
    // A timer can be overdue, as SleepFor moves the clock without firing any; max keeps the clock
    // from running backwards to its due time.
    now_ = std::max(now_, next->second.dueAt);
    // Rearmed before the tick runs, so that a tick which replaces or removes its timer has the
    // last word. The next due time counts from now, so missed ticks are not made up: a 10 ms timer
    // first reached at 35 fires once and is next due at 45. The minimum of 1 ms keeps a zero
    // interval from looping here forever.
    next->second.dueAt = now_ + std::max<std::uint32_t>(next->second.intervalMs, 1);
    // The tick may replace or remove its own timer.
    std::function<void()> tick = next->second.tick;
    if (tick) tick();
  }
  now_ = target;
}

void Desktop::AddTimer(std::uintptr_t id, std::uint32_t intervalMs, std::function<void()> tick) {
  timers_[id] = Timer{intervalMs, now_ + std::max<std::uint32_t>(intervalMs, 1), std::move(tick)};
}

void Desktop::RemoveTimer(std::uintptr_t id) { timers_.erase(id); }

bool Desktop::HasTimer(std::uintptr_t id) const { return timers_.count(id) != 0; }

// --- log ---------------------------------------------------------------------

std::vector<std::string> Desktop::LogTexts(std::string_view prefix) const {
  std::vector<std::string> out;
  // substr stops at the end of a text shorter than the prefix, which then simply fails to match;
  // an empty prefix matches every entry.
  for (const Call& c : log_)
    if (std::string_view(c.text).substr(0, prefix.size()) == prefix) out.push_back(c.text);
  return out;
}

void Desktop::LogCall(std::string text) { log_.push_back(Call{now_, std::move(text)}); }

// --- keyboard ----------------------------------------------------------------

void Desktop::InjectKey(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags) {
  keyEvents.push_back(KeyEvent{now_, vk, scan, flags});
  const bool up = (flags & os::win::kKeyEventKeyUp) != 0;
  // Updated before the test for Q, so the state reflects every event up to this one. Releasing the
  // key clears it, and a later Q alone opens nothing.
  if (vk == os::win::kVkLWin) lwinDown_ = !up;
  if (vk == os::win::kVkQ && !up && lwinDown_ &&
      FindTopLevel(std::wstring(shell::kLauncherClass)) != 0 &&
      FindTopLevel(std::wstring(shell::kSearchPaneClass)) == 0) {
    // Added as a window the program does not own, so creation watches are notified of it. A
    // repeated Q finds this pane and adds no second one.
    os::Hwnd pane = AddWindow(std::wstring(shell::kSearchPaneClass));
    Find(pane)->visible = true;
    Find(pane)->style = static_cast<std::int32_t>(kWsVisible);
  }
}

std::uint32_t Desktop::ScanCodeOf(std::uint32_t vk) {
  // Set 1 scan codes of the US layout, as MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) gives them.
  static const std::map<std::uint32_t, std::uint32_t> kTable = {
      {0x08, 0x0E}, {0x09, 0x0F}, {0x0D, 0x1C}, {0x10, 0x2A}, {0x11, 0x1D}, {0x12, 0x38},
      {0x13, 0x45}, {0x14, 0x3A}, {0x1B, 0x01}, {0x20, 0x39}, {0x21, 0x49}, {0x22, 0x51},
      {0x23, 0x4F}, {0x24, 0x47}, {0x25, 0x4B}, {0x26, 0x48}, {0x27, 0x4D}, {0x28, 0x50},
      {0x2D, 0x52}, {0x2E, 0x53}, {0x5B, 0x5B}, {0x5C, 0x5C}, {0x5D, 0x5D}, {0x30, 0x0B},
      {0x31, 0x02}, {0x32, 0x03}, {0x33, 0x04}, {0x34, 0x05}, {0x35, 0x06}, {0x36, 0x07},
      {0x37, 0x08}, {0x38, 0x09}, {0x39, 0x0A}, {0x41, 0x1E}, {0x42, 0x30}, {0x43, 0x2E},
      {0x44, 0x20}, {0x45, 0x12}, {0x46, 0x21}, {0x47, 0x22}, {0x48, 0x23}, {0x49, 0x17},
      {0x4A, 0x24}, {0x4B, 0x25}, {0x4C, 0x26}, {0x4D, 0x32}, {0x4E, 0x31}, {0x4F, 0x18},
      {0x50, 0x19}, {0x51, 0x10}, {0x52, 0x13}, {0x53, 0x1F}, {0x54, 0x14}, {0x55, 0x16},
      {0x56, 0x2F}, {0x57, 0x11}, {0x58, 0x2D}, {0x59, 0x15}, {0x5A, 0x2C},
  };
  auto it = kTable.find(vk);
  return it == kTable.end() ? 0 : it->second;
}

// --- files -------------------------------------------------------------------

std::filesystem::path Desktop::HostPath(const std::wstring& windowsPath) const {
  std::wstring p = windowsPath;
  // The "\\?\" prefix only turns off the system's own path parsing.
  if (p.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    // The UNC form must be tested before the shorter prefix, which it also starts with. Dropping 8
    // characters and putting two backslashes back turns "\\?\UNC\srv\pub" into "\\srv\pub".
    p = L"\\\\" + p.substr(8);
  } else if (p.rfind(L"\\\\?\\", 0) == 0) {
    p = p.substr(4);
  }
  std::replace(p.begin(), p.end(), L'/', L'\\');
  std::filesystem::path out = root_;
  std::size_t start = 0;
  if (p.size() >= 2 && p[1] == L':') {
    // The drive letter is case-folded, so "c:" and "C:" share one folder; the rest of the path
    // keeps its case.
    out /= ToUtf8(std::wstring(1, FoldCase(p[0])));
    start = 2;
  } else if (p.rfind(L"\\\\", 0) == 0) {
    out /= "UNC";
    start = 2;
  } else {
    out /= "relative";
  }
  std::vector<std::string> parts;
  while (start <= p.size()) {
    std::size_t end = p.find(L'\\', start);
    if (end == std::wstring::npos) end = p.size();
    std::wstring part = p.substr(start, end - start);
    if (part == L"..") {
      // Only names gathered after the drive, UNC or relative folder can be dropped, so surplus
      // ".." parts have no effect.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(ToUtf8(part));
    }
    start = end + 1;
  }
  // No part can contain "/", since those were turned into separators above. That matters because
  // appending an absolute path with /= would discard root_ on the host.
  for (const std::string& part : parts) out /= part;
  return out;
}

void Desktop::WriteFile(const std::wstring& windowsPath, const std::vector<std::uint8_t>& bytes) {
  WriteFile(windowsPath,
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Meant for arranging files: it creates missing parent folders and replaces old content. It
// consults neither TakeRoom nor TakePartialWrite, so a filled disk or a pending partial write does
// not affect it and is not used up.
void Desktop::WriteFile(const std::wstring& windowsPath, std::string_view text) {
  const std::filesystem::path host = HostPath(windowsPath);
  std::filesystem::create_directories(host.parent_path());
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("cannot write " + host.string());
}

std::optional<std::string> Desktop::ReadFileText(const std::wstring& windowsPath) const {
  const std::filesystem::path host = HostPath(windowsPath);
  std::error_code ec;
  // Missing files and folders both give nullopt, while an empty file gives an empty string. The
  // check comes first because a stream may open a folder on some hosts.
  if (!std::filesystem::is_regular_file(host, ec)) return std::nullopt;
  std::ifstream in(host, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Desktop::MakeFolder(const std::wstring& windowsPath) {
  std::filesystem::create_directories(HostPath(windowsPath));
}

// --- libraries ---------------------------------------------------------------

void Desktop::AddLibrary(
    const std::wstring& windowsPath,
    std::map<std::pair<std::wstring, int>, std::vector<std::uint8_t>> resources) {
  // The file's content is never read; only its presence and its resources matter.
  WriteFile(windowsPath, std::string_view("MZ"));
  Library lib;
  for (auto& [key, bytes] : resources)
    lib.resources[{FoldCase(key.first), key.second}] = std::move(bytes);
  // Keyed by host path, so "C:/a.dll" and "c:\a.dll" name one library. Adding it again replaces
  // the whole set of resources.
  libraries[HostPath(windowsPath).string()] = std::move(lib);
}

// --- registry ----------------------------------------------------------------

std::wstring Desktop::RegPathKey(const std::wstring& keyPath) {
  std::wstring out;
  std::size_t start = 0;
  while (start <= keyPath.size()) {
    std::size_t end = keyPath.find(L'\\', start);
    if (end == std::wstring::npos) end = keyPath.size();
    if (end > start) {
      if (!out.empty()) out += L'\\';
      out += keyPath.substr(start, end - start);
    }
    start = end + 1;
  }
  return FoldCase(out);
}

void Desktop::SetRegValue(const std::wstring& keyPath, const std::wstring& name, std::uint32_t type,
                          std::vector<std::uint8_t> data) {
  CreateRegKey(keyPath);
  // The map key is folded for lookup, while the pair keeps the name as last written; setting
  // "Size" and then "SIZE" leaves one value, named "SIZE".
  regKeys[RegPathKey(keyPath)].values[FoldCase(name)] = {name, os::RegValue{type, std::move(data)}};
}

std::optional<os::RegValue> Desktop::GetRegValue(const std::wstring& keyPath,
                                                 const std::wstring& name) const {
  auto key = regKeys.find(RegPathKey(keyPath));
  if (key == regKeys.end()) return std::nullopt;
  auto value = key->second.values.find(FoldCase(name));
  if (value == key->second.values.end()) return std::nullopt;
  return value->second.second;
}

void Desktop::DeleteRegValue(const std::wstring& keyPath, const std::wstring& name) {
  auto key = regKeys.find(RegPathKey(keyPath));
  if (key != regKeys.end()) key->second.values.erase(FoldCase(name));
}

void Desktop::CreateRegKey(const std::wstring& keyPath) {
  const std::wstring path = RegPathKey(keyPath);
  // Creates every ancestor as well: "A\B\C" adds "A", then "A\B", then the whole path, when find
  // returns npos and substr takes everything. The [] operator leaves an existing key and its
  // values untouched.
  for (std::size_t at = 0;; ++at) {
    at = path.find(L'\\', at);
    regKeys[path.substr(0, at)];
    if (at == std::wstring::npos) break;
  }
}

bool Desktop::RegKeyExists(const std::wstring& keyPath) const {
  const std::wstring path = RegPathKey(keyPath);
  return path.empty() || regKeys.count(path) != 0;
}

void Desktop::DenyRegAccess(const std::wstring& keyPath, std::uint32_t deniedAccessMask) {
  // A second call for the same key replaces the mask rather than adding bits to it.
  regDenied[RegPathKey(keyPath)] = deniedAccessMask;
}

// --- faults ------------------------------------------------------------------

void Desktop::InjectFailure(const std::string& win32FunctionName, std::int32_t error, int count) {
  // Replaces any injection still pending for that function; the counts do not add up.
  failures_[win32FunctionName] = {error, count};
}

std::optional<std::int32_t> Desktop::TakeFailure(const std::string& win32FunctionName) {
  auto it = failures_.find(win32FunctionName);
  // A count of zero or less never fires. With a count of 2, two calls get the error, the second
  // erases the entry, and the third gets nullopt.
  if (it == failures_.end() || it->second.second <= 0) return std::nullopt;
  const std::int32_t error = it->second.first;
  if (--it->second.second == 0) failures_.erase(it);
  return error;
}

void Desktop::InjectPartialWrite(std::size_t bytesWritten, std::int32_t error) {
  partialWrite_ = PartialWrite{bytesWritten, error};
}

std::optional<Desktop::PartialWrite> Desktop::TakePartialWrite() {
  // Reads and clears in one step, so a partial write hits one call only.
  return std::exchange(partialWrite_, std::nullopt);
}

void Desktop::FillDisk(std::uint64_t freeBytes) { diskFree_ = freeBytes; }

// The old content counts as freed before the new is fitted in. With 100 bytes free and 50 held, a
// request for 200 gets 150 and leaves 0; a request for 30 leaves 120. A caller must not also pass
// the same old bytes to GiveRoom, or they count twice.
std::size_t Desktop::TakeRoom(std::uint64_t oldSize, std::size_t wanted) {
  if (!diskFree_) return wanted;
  const std::uint64_t room = *diskFree_ + oldSize;
  const std::size_t fits = static_cast<std::size_t>(std::min<std::uint64_t>(room, wanted));
  diskFree_ = room - fits;
  return fits;
}

void Desktop::GiveRoom(std::uint64_t bytes) {
  // On a drive that was never filled there is no figure to keep, so the bytes are ignored.
  if (diskFree_) *diskFree_ += bytes;
}

bool Desktop::FinishWork() {
  if (work.empty()) return false;
  // The item leaves the queue before it runs, so a job may queue more work or call FinishWork
  // itself without meeting its own entry again. Its `run` must be set, as calling an empty
  // std::function throws.
  WorkItem item = std::move(work.front());
  work.pop_front();
  item.run();
  return true;
}

}  // namespace veltrane::headless
