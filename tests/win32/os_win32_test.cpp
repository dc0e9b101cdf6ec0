// What only the real system can show about the Win32 backend: pixel layout
// handed to GDI, the process's own facts, command-line splitting, file
// sharing and size limits, resources of a system library.
#include "platform/win32/os_win32.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/manifest.h"
#include "platform/win32/dib.h"

namespace veltrane::win32 {
namespace {

using gfx::Argb;
using namespace os::win;

// Lets a path be compared without regard to case, one UTF-16 unit at a time.
std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// A scratch folder under the user's temporary directory, removed afterwards.
class ScratchDir {
 public:
  // GetTempPathW returns the length without the terminator and ends the path with a backslash. The
  // process id and tick count keep two runs out of each other's folder, and the closing backslash
  // lets File append a bare name.
  ScratchDir() {
    wchar_t base[MAX_PATH + 1];
    DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
    path_ = std::wstring(base, length) + L"veltrane-os-" +
            std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::GetTickCount64()) +
            L"\\";
    ::CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~ScratchDir() {
    // The files go first, because RemoveDirectoryW removes only an empty folder. Only names handed
    // out by File are deleted, so a file made here under another name would keep the folder alive.
    for (const std::wstring& file : files_) ::DeleteFileW(file.c_str());
    ::RemoveDirectoryW(path_.c_str());
  }
  // Notes the name for deletion before the file exists. If the test never creates it, the later
  // DeleteFileW merely fails.
  std::wstring File(const std::wstring& name) {
    files_.push_back(path_ + name);
    return files_.back();
  }

 private:
  std::wstring path_;
  std::vector<std::wstring> files_;
};

// The two rows differ, so a bottom-up layout would show up as swapped rows. Pure red and pure blue
// pixels would reveal swapped channels.
TEST(Win32Dib, PixelsLieTopDownInOurArgbOrder) {
  gfx::Bitmap32 picture(3, 2);
  picture.Set(0, 0, Argb(255, 10, 20, 30));
  picture.Set(2, 0, Argb(255, 200, 0, 0));
  picture.Set(0, 1, Argb(255, 0, 0, 200));
  picture.Set(2, 1, Argb(255, 1, 2, 3));
  DibSection dib(picture);
  // GetPixel answers with a COLORREF, which has red in its low byte, while Argb has blue there.
  // Hence the expected values are built with RGB.
  EXPECT_EQ(::GetPixel(dib.Dc(), 0, 0), RGB(10, 20, 30));
  EXPECT_EQ(::GetPixel(dib.Dc(), 2, 0), RGB(200, 0, 0));
  EXPECT_EQ(::GetPixel(dib.Dc(), 0, 1), RGB(0, 0, 200));
  EXPECT_EQ(::GetPixel(dib.Dc(), 2, 1), RGB(1, 2, 3));

  // And what GDI draws comes back as our colours.
  RECT pixel{1, 1, 2, 2};
  // FillRect leaves out the right and bottom edges, so the rectangle from 1,1 to 2,2 covers
  // exactly one pixel.
  HBRUSH brush = ::CreateSolidBrush(RGB(40, 50, 60));
  ::FillRect(dib.Dc(), &pixel, brush);
  ::DeleteObject(brush);
  // The alpha byte is masked off because GDI drawing does not maintain it.
  EXPECT_EQ(dib.ToBitmap32().At(1, 1) & 0xFFFFFFu, Argb(0, 40, 50, 60));
}

// A 2 by 1 strip put at 1,2 must colour 1,2 red and 2,2 green. The other fourteen pixels must
// still be black, which also shows that a new section starts out cleared.
TEST(Win32Dib, BlitPutsThePictureAtItsOffset) {
  DibSection target(4, 4);
  gfx::Bitmap32 strip(2, 1);
  strip.Set(0, 0, Argb(255, 255, 0, 0));
  strip.Set(1, 0, Argb(255, 0, 255, 0));
  BlitBitmap32(target.Dc(), 1, 2, strip);
  const gfx::Bitmap32 result = target.ToBitmap32();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      gfx::Color32 expected = 0;
      if (y == 2 && x == 1) expected = 0xFF0000;
      if (y == 2 && x == 2) expected = 0x00FF00;
      EXPECT_EQ(result.At(x, y) & 0xFFFFFFu, expected) << x << "," << y;
    }
}

TEST(Win32Dib, SizesAreCheckedBeforeAnythingIsAllocated) {
  EXPECT_THROW(DibSection(-1, 4), Error);
  // At four bytes a pixel this is 2^32 bytes, which wraps to 0 in 32-bit arithmetic, so the check
  // cannot rest on a 32-bit byte count.
  EXPECT_THROW(DibSection(1 << 15, 1 << 15), Error);  // 2^30 pixels
  // An empty picture is not an error: it still has a device context, but no pixel memory.
  DibSection empty(0, 0);
  EXPECT_NE(empty.Dc(), nullptr);
  EXPECT_EQ(empty.Bits(), nullptr);
}

// The record the shell reads: a balloon's words and title reach their
// fields, cut with room for the closing zero; a record without NIF_INFO
// carries no balloon whatever texts it holds.
TEST(Win32Os, TheTrayRecordCarriesTheBalloonTheShellShows) {
  os::TrayIcon icon;
  icon.cbSize = sizeof(NOTIFYICONDATAW);
  icon.hwnd = 0x1234;
  icon.uID = 100;
  icon.uFlags = 7 | NIF_INFO;
  icon.uCallbackMessage = 0x401;
  icon.hasIcon = true;
  icon.tip = L"Brindock\nwide.jpg";
  icon.infoTitle = L"Veltrane";
  icon.info = L"Next picture: no slideshow folder is chosen.";
  const HICON mainIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  NOTIFYICONDATAW data = NotifyIconRecord(icon, mainIcon);
  EXPECT_EQ(data.cbSize, sizeof(NOTIFYICONDATAW));
  EXPECT_EQ(data.hWnd, reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(data.uID, 100u);
  EXPECT_EQ(data.uFlags, 7u | NIF_INFO);
  EXPECT_EQ(data.uCallbackMessage, 0x401u);
  EXPECT_EQ(data.hIcon, mainIcon);
  EXPECT_STREQ(data.szTip, L"Brindock\nwide.jpg");
  EXPECT_STREQ(data.szInfo, L"Next picture: no slideshow folder is chosen.");
  EXPECT_STREQ(data.szInfoTitle, L"Veltrane");
  EXPECT_EQ(data.dwInfoFlags, static_cast<DWORD>(NIIF_INFO));

  icon.info = std::wstring(400, L'x');
  icon.infoTitle = std::wstring(100, L'y');
  icon.tip = std::wstring(200, L'z');
  data = NotifyIconRecord(icon, mainIcon);
  EXPECT_EQ(std::wstring(data.szInfo), std::wstring(std::size(data.szInfo) - 1, L'x'));
  EXPECT_EQ(std::wstring(data.szInfoTitle), std::wstring(std::size(data.szInfoTitle) - 1, L'y'));
  EXPECT_EQ(std::wstring(data.szTip), std::wstring(std::size(data.szTip) - 1, L'z'));

  icon.uFlags = 7;
  icon.hasIcon = false;
  data = NotifyIconRecord(icon, mainIcon);
  EXPECT_EQ(data.szInfo[0], L'\0');
  EXPECT_EQ(data.szInfoTitle[0], L'\0');
  EXPECT_EQ(data.dwInfoFlags, 0u);
  EXPECT_EQ(data.hIcon, nullptr);
}

TEST(Win32Os, WindowsDirectoryAndProgramPathAreFullPaths) {
  Win32Os os;
  const std::wstring windows = os.GetWindowsDirectory();
  ASSERT_FALSE(windows.empty());
  // Callers add their own separator before a file name.
  EXPECT_NE(windows.back(), L'\\');
  const DWORD attributes = ::GetFileAttributesW(windows.c_str());
  // This must come before the directory test: INVALID_FILE_ATTRIBUTES has all bits set, so a
  // failed lookup would pass as a directory.
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);

  const std::wstring program = os.GetModuleFileName();
  EXPECT_TRUE(Lower(program).ends_with(L"\\veltrane_wintests.exe")) << program.c_str();
  EXPECT_TRUE(os.FileExists(program));
}

TEST(Win32Os, ArgumentsAreSplitThePlatformsWayWithoutTheProgramPath) {
  Win32Os os;
  ScratchDir dir;
  const std::wstring out = dir.File(L"arguments.txt");
  // CreateProcessW may write into the command line, so it needs a modifiable string. The quoted
  // pair must come back as one argument without its quotes, and the two spellings of the switch
  // must keep their case.
  std::wstring commandLine = L"\"" + os.GetModuleFileName() + L"\" --echo-arguments \"" + out +
                             L"\" -hidden \"two words\" -HIDDEN";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
  ::WaitForSingleObject(process.hProcess, 30000);
  // Starts as a failure in case the code cannot be read. A child still running after the 30
  // seconds reports STILL_ACTIVE, 259, which fails the check too.
  DWORD exitCode = 1;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  ASSERT_EQ(exitCode, 0u);

  const auto bytes = os.ReadFile(out, UINT64_MAX, nullptr, nullptr);
  ASSERT_TRUE(bytes.has_value());
  // The child writes raw wchar_t units, so the bytes are taken over without any conversion.
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes->data()),
                    bytes->size() / sizeof(wchar_t));
  // After the version line.
  EXPECT_EQ(text.substr(text.find(L'\n') + 1),
            L"--echo-arguments\n" + out + L"\n-hidden\ntwo words\n-HIDDEN\n");
}

// Runs this test program again as "--echo-arguments <file>" and returns what
// it wrote there, its version first.
std::wstring RunChildEcho(Win32Os& os, ScratchDir& dir, const std::wstring& name) {
  // An empty result stands for a child that did not start or a file that could not be read.
  // Callers compare with non-empty text, so both cases fail there.
  const std::wstring out = dir.File(name);
  std::wstring commandLine =
      L"\"" + os.GetModuleFileName() + L"\" --echo-arguments \"" + out + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    return L"";
  ::WaitForSingleObject(process.hProcess, 30000);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  const auto bytes = os.ReadFile(out, UINT64_MAX, nullptr, nullptr);
  if (!bytes) return L"";
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes->data()),
                      bytes->size() / sizeof(wchar_t));
}

TEST(Win32Os, VersionIsTheOneTheSystemChoosesForThisProgram) {
  // Wine lets a prefix report another Windows to one program by its file
  // name; the program must see exactly that version.
  if (!::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
    GTEST_SKIP() << "needs Wine's per-program version setting";
  Win32Os os;
  ScratchDir dir;
  const std::wstring program = os.GetModuleFileName();
  // Wine looks the program up by its bare file name, so everything up to the last separator is cut
  // off.
  const std::wstring key =
      L"Software\\Wine\\AppDefaults\\" + program.substr(program.find_last_of(L"\\/") + 1);
  struct Case {
    const wchar_t* setting;
    const wchar_t* reported;
  } cases[] = {{L"vista", L"6.0\n"},
               {L"win7", L"6.1\n"},
               {L"win8", L"6.2\n"},
               // A program whose manifest does not name Windows 8.1 is told 6.2.
               {L"win81", L"6.2\n"}};
  // Each setting is tried in a new child, since this process already runs under the version it was
  // started with.
  for (const Case& c : cases) {
    // The size of a REG_SZ value is in bytes and includes the terminator: "win7" is 5 units, so 10
    // bytes. The call creates the key if it is not there yet.
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Version", REG_SZ, c.setting,
                                static_cast<DWORD>((std::wcslen(c.setting) + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    // Each case writes to a file of its own, so output left by an earlier child cannot pass for
    // this one's.
    const std::wstring echoed = RunChildEcho(os, dir, std::wstring(L"v-") + c.setting + L".txt");
    // Keeps the first line with its newline. Without a newline, npos + 1 wraps to 0 and the empty
    // result fails the comparison.
    EXPECT_EQ(echoed.substr(0, echoed.find(L'\n') + 1), c.reported) << c.setting;
  }
  ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

TEST(Win32Os, TokenInformationFillsFourBytesOrLeavesThemAlone) {
  Win32Os os;
  os::Handle token = 0;
  ASSERT_TRUE(os.OpenProcessToken(kTokenQuery, &token));
  // Both start outside their valid ranges, 1 to 3 and 0 to 1, so a call that reports success
  // without filling them is caught.
  std::uint32_t type = 0, elevated = 77;
  EXPECT_TRUE(os.GetTokenInformation(token, kTokenElevationTypeClass, &type));
  EXPECT_GE(type, 1u);
  EXPECT_LE(type, 3u);
  EXPECT_TRUE(os.GetTokenInformation(token, kTokenElevationClass, &elevated));
  EXPECT_LE(elevated, 1u);
  EXPECT_TRUE(os.CloseHandle(token));

  std::uint32_t untouched = 77;
  EXPECT_FALSE(os.GetTokenInformation(0, kTokenElevationTypeClass, &untouched));
  // The error code is read straight after the failed call, before another system call can replace
  // it.
  EXPECT_EQ(os.GetLastError(), 6u);  // ERROR_INVALID_HANDLE
  EXPECT_EQ(untouched, 77u);
}

TEST(Win32Os, SystemMessagesAreReturnedAsTheSystemWritesThem) {
  Win32Os os;
  const std::wstring text = os.FormatSystemMessage(kErrorFileNotFound);
  ASSERT_GE(text.size(), 3u);
  EXPECT_TRUE(text.ends_with(L"\r\n"));  // trimming is the caller's business
  // A code the system has no text for gives an empty string.
  EXPECT_EQ(os.FormatSystemMessage(0x2FFFFFFF), L"");
}

TEST(Win32Os, ReadFileGivesTheSystemsReasonOrRefusesHugeFiles) {
  Win32Os os;
  ScratchDir dir;
  const std::wstring small = dir.File(L"small.bin");
  {
    // Share mode 0 shuts out other openers, so the handle has to be closed before the first read.
    HANDLE file =
        ::CreateFileW(small.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, "abc", 3, &written, nullptr);
    ::CloseHandle(file);
  }
  std::wstring error;
  EXPECT_EQ(os.ReadFile(small, UINT64_MAX, &error, nullptr),
            (std::vector<std::uint8_t>{'a', 'b', 'c'}));

  // Held open without sharing by someone else.
  HANDLE locked = ::CreateFileW(small.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(os.ReadFile(small, UINT64_MAX, &error, nullptr).has_value());
  // Checked before FormatSystemMessage runs, as that call may change the last error.
  EXPECT_EQ(os.GetLastError(), static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(error, os.FormatSystemMessage(ERROR_SHARING_VIOLATION));
  ::CloseHandle(locked);

  // A sparse file just over the program's limit: refused from its size alone.
  constexpr std::uint64_t kMaxReadFileBytes = std::uint64_t{512} << 20;
  const std::wstring huge = dir.File(L"huge.bin");
  HANDLE file = ::CreateFileW(huge.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  LARGE_INTEGER size;
  size.QuadPart = static_cast<LONGLONG>(kMaxReadFileBytes) + 1;
  // Moving the pointer past the end and setting the end there gives the file its length, 536870913
  // bytes, without writing any data.
  ASSERT_TRUE(::SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
  ASSERT_TRUE(::SetEndOfFile(file));
  ::CloseHandle(file);
  std::uint64_t tooLarge = 0;
  EXPECT_FALSE(os.ReadFile(huge, kMaxReadFileBytes, &error, &tooLarge).has_value());
  // The caller learns the file's real size, not the limit it broke.
  EXPECT_EQ(tooLarge, kMaxReadFileBytes + 1);
}

// EnumResourceNamesW calls this for each name until it returns FALSE. A numbered resource carries
// its number in the pointer itself, and `found` carries the address of the caller's int.
BOOL CALLBACK TakeFirstNumberedName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  if (!IS_INTRESOURCE(name)) return TRUE;
  *reinterpret_cast<int*>(found) = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
  return FALSE;
}

TEST(Win32Os, ResourcesAreFoundByNumberAndTypeName) {
  Win32Os os;
  const os::Module shell = os.LoadLibrary(L"shell32.dll");
  ASSERT_NE(shell, 0u);
  // Stays 0 if no numbered name turns up. The test goes by this value because stopping the
  // enumeration early makes EnumResourceNamesW itself return FALSE.
  int id = 0;
  ::EnumResourceNamesW(reinterpret_cast<HMODULE>(shell), MAKEINTRESOURCEW(14),
                       TakeFirstNumberedName, reinterpret_cast<LONG_PTR>(&id));
  ASSERT_NE(id, 0) << "shell32.dll has no numbered icon group";

  // "#14" names the icon-group type by number, as FindResourceW allows.
  const auto group = os.ReadResource(shell, id, L"#14");
  ASSERT_TRUE(group.has_value());
  // An icon directory opens with three 16-bit fields, reserved, type and count, so six bytes is
  // the least it can have. Byte 2 is the low byte of the type.
  ASSERT_GE(group->size(), 6u);
  EXPECT_EQ((*group)[2], 1);  // an icon directory: reserved 0, type 1
  EXPECT_FALSE(os.ReadResource(shell, id, L"NOSUCHTYPE").has_value());
  EXPECT_TRUE(os.FreeLibrary(shell));

  EXPECT_EQ(os.LoadLibrary(L"C:\\no\\such\\library.dll"), 0u);
}

// The program built beside this test program carries a manifest that the
// system loader reads as dpi-aware, so Windows never scales its metrics.
TEST(Win32Os, TheProgramsManifestDeclaresItDpiAware) {
  Win32Os os;
  std::wstring program = os.GetModuleFileName();
  // Cuts after the last backslash and keeps it, so the neighbour's name can be appended directly.
  program.erase(program.find_last_of(L'\\') + 1);
  program += L"veltrane.exe";
  // Mapped as data only: none of the program's code runs and its imports are not loaded.
  HMODULE file = ::LoadLibraryExW(program.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(file, nullptr) << "cannot open " << std::string(program.begin(), program.end());
  // Type 24 is the manifest type, and number 1 is the one the system uses for a program when it
  // creates the process.
  const auto manifest = os.ReadResource(reinterpret_cast<os::Module>(file), 1, L"#24");
  ::FreeLibrary(file);
  ASSERT_TRUE(manifest.has_value());
  EXPECT_TRUE(ManifestDeclaresDpiAware(
      std::string_view(reinterpret_cast<const char*>(manifest->data()), manifest->size())));
}

}  // namespace
}  // namespace veltrane::win32
