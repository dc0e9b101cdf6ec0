// Loading a large picture on Windows: our whole load path (read the file,
// decode, hand it to the image view, the view's cached scaling) against a
// bare decode by the imaging component into 32-bit pixels, in time and in
// peak working set. Google Benchmark has no MinGW build in Debian, so this
// is a plain program: QueryPerformanceCounter, the mean of N runs, and each
// memory case in a fresh process of its own.
//
//   veltrane_loadbench.exe [RUNS]       makes 6000 x 4000 JPEG and PNG files
//                                       in the temporary folder and reports,
//                                       with where each peak comes from
//   veltrane_loadbench.exe peak CASE FILE  one case, once; exits with its
//                                       peak working set in KiB
//   veltrane_loadbench.exe weigh ours FILE  the same, and prints the outcome,
//                                       the time and the peaks (any file, a
//                                       refused one too)
// Our headers first: <windows.h> would rename their members by its macros.
#include "background/image_view.h"
#include "background/picture_file.h"
#include "platform/error.h"
#include "platform/win32/os_win32.h"
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <psapi.h>
#include <wincodec.h>
// clang-format on
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/win32/bench_win32.h"

const char* veltrane::bench::BenchName() { return "loadbench"; }

namespace {

using namespace veltrane;
using namespace veltrane::bench;

constexpr int kWidth = 6000, kHeight = 4000;

ComPtr<IWICBitmapDecoder> DecoderFor(const std::wstring& path) {
  ComPtr<IWICBitmapDecoder> decoder;
  Ok(Factory()->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                          WICDecodeMetadataCacheOnDemand, &decoder),
     "decoder");
  return decoder;
}

// The decoder's first frame as 32-bit BGRA, and its size.
ComPtr<IWICFormatConverter> Bgra(IWICBitmapDecoder* decoder, UINT& w, UINT& h) {
  ComPtr<IWICBitmapFrameDecode> frame;
  Ok(decoder->GetFrame(0, &frame), "frame");
  Ok(frame->GetSize(&w, &h), "size");
  ComPtr<IWICFormatConverter> converter;
  Ok(Factory()->CreateFormatConverter(&converter), "converter");
  Ok(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                           nullptr, 0.0, WICBitmapPaletteTypeCustom),
     "converter init");
  return converter;
}

// What any program would do: the file to 32-bit BGRA pixels, nothing else.
void BareDecode(const std::wstring& path) {
  const ComPtr<IWICBitmapDecoder> decoder = DecoderFor(path);
  UINT w = 0, h = 0;
  const ComPtr<IWICFormatConverter> converter = Bgra(decoder.Get(), w, h);
  std::unique_ptr<BYTE[]> pixels(new BYTE[std::size_t{w} * h * 4]);
  Ok(converter->CopyPixels(nullptr, w * 4, w * h * 4, pixels.get()), "copy");
}

// The decoder made to decode (one row through the converter, as our load's
// first band asks), with no picture of ours: what the system's decoder holds
// of its own. From the file on disk, nothing of the file is ours to hold.
void DecoderOnly(IWICBitmapDecoder* decoder) {
  UINT w = 0, h = 0;
  const ComPtr<IWICFormatConverter> converter = Bgra(decoder, w, h);
  std::vector<BYTE> row(std::size_t{w} * 4);
  const WICRect first{0, 0, static_cast<INT>(w), 1};
  Ok(converter->CopyPixels(&first, w * 4, w * 4, row.data()), "copy");
}

void FrameFromFile(const std::wstring& path) { DecoderOnly(DecoderFor(path).Get()); }

std::vector<std::uint8_t> FileBytes(const std::wstring& path) {
  win32::Win32Os os;
  auto bytes = os.ReadFile(path, background::kMaxReadFileBytes, nullptr, nullptr);
  if (!bytes) Die("cannot read the test file");
  return std::move(*bytes);
}

// The same from the file's bytes in memory, as our load hands them over.
void FrameFromBytes(const std::wstring& path) {
  std::vector<std::uint8_t> bytes = FileBytes(path);
  ComPtr<IWICStream> stream;
  Ok(Factory()->CreateStream(&stream), "stream");
  Ok(stream->InitializeFromMemory(bytes.data(), static_cast<DWORD>(bytes.size())), "memory");
  ComPtr<IWICBitmapDecoder> decoder;
  Ok(Factory()->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                        &decoder),
     "decoder");
  DecoderOnly(decoder.Get());
}

// The program's own path, from the file to the view's first paint.
void OurLoad(const std::wstring& path) {
  win32::Win32Os os;
  background::ImageView view("ImgView321");
  view.SetBounds({8, 6, 663, 481});
  view.SetScaleMode(background::ScaleMode::OptimalScaled);
  view.SetBitmap(background::ReadPictureFile(os, path));
  gfx::Bitmap32 buffer(663, 481);
  view.Paint(buffer);
}

struct Case {
  const char* name;
  void (*run)(const std::wstring& path);
  const char* holds;  // what its peak is made of
};

const Case kCases[] = {
    {"idle", [](const std::wstring&) {}, "the program started, nothing loaded"},
    {"file", [](const std::wstring& p) { FileBytes(p); }, "the file's bytes, read as we read them"},
    {"picture", [](const std::wstring&) { gfx::Bitmap32 picture(kWidth, kHeight, 0xFF000000u); },
     "one 32-bit picture of the file's size"},
    {"frame", FrameFromFile, "the decoder's own, decoding from the file on disk"},
    {"bytes+frame", FrameFromBytes, "the file's bytes and the decoder's own"},
    {"decode",
     [](const std::wstring& p) {
       win32::Win32Os os;
       background::ReadPictureFile(os, p);
     },
     "our read and decode, no view"},
    {"ours", OurLoad, "our whole load, to the view's first paint"},
    {"bare", BareDecode, "the decoder copied out in one call"},
};

void RunCase(const std::string& name, const std::wstring& path) {
  for (const Case& c : kCases)
    if (name == c.name) return c.run(path);
  Die("unknown case");
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  static const double frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  return static_cast<double>(to.QuadPart - from.QuadPart) / frequency;
}

// Peak working set of one case run once in a fresh copy of this program.
double PeakMiB(const std::string& name, const std::wstring& path) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" peak " +
                         std::wstring(name.begin(), name.end()) + L" \"" + path + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
    Die("cannot start a fresh process");
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD kib = 0;
  ::GetExitCodeProcess(pi.hProcess, &kib);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return kib / 1024.0;
}

// A refused file is weighed too: what it cost before the refusal is the
// point of weighing it. `print` adds the outcome, the time and both peaks.
int Peak(const std::string& name, const std::wstring& path, bool print) {
  LARGE_INTEGER from, to;
  ::QueryPerformanceCounter(&from);
  std::string outcome = "read";
  try {
    RunCase(name, path);
  } catch (const Error& e) {
    const std::wstring& m = e.Message();
    outcome = "refused: " +
              std::string(m.begin() + static_cast<std::ptrdiff_t>(m.rfind(L'\n') + 1), m.end());
  }
  ::QueryPerformanceCounter(&to);
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
  if (print)
    std::printf("%.2f s, peak working set %.1f MiB, peak commit %.1f MiB, %s\n", Seconds(from, to),
                counters.PeakWorkingSetSize / 1048576.0, counters.PeakPagefileUsage / 1048576.0,
                outcome.c_str());
  return static_cast<int>(counters.PeakWorkingSetSize / 1024);
}

int Report(int runs) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring jpeg = std::wstring(temp) + L"veltrane-loadbench.jpg";
  const std::wstring png = std::wstring(temp) + L"veltrane-loadbench.png";
  WritePhotoLike(GUID_ContainerFormatJpeg, jpeg, kWidth, kHeight, 12345);
  WritePhotoLike(GUID_ContainerFormatPng, png, kWidth, kHeight, 12345);

  const double pictureMiB = kWidth * 4.0 * kHeight / (1024 * 1024);
  // What no load can go below: the decoded picture and one bitmap of the
  // screen's size (the apply step's), here a 1920 x 1080 screen.
  const double floorMiB = pictureMiB + 1920 * 4.0 * 1080 / (1024 * 1024);
  const double idle = PeakMiB("idle", jpeg);
  std::printf(
      "6000 x 4000 pictures, mean of %d runs each; one full-size 32-bit copy is %.1f MiB,\n"
      "the floor (that copy and a 1920 x 1080 bitmap) %.1f MiB; peak working set of a\n"
      "fresh process, less an idle one (%.1f MiB). bare: the system's decode copied out\n"
      "in one call; ours: the program's load, copied out in bands of rows\n\n",
      runs, pictureMiB, floorMiB, idle);
  std::printf("%-5s %-5s %10s %12s %14s %10s\n", "file", "case", "time ms", "peak MiB",
              "full copies", "of floor");
  for (const auto& [label, path] : {std::pair{"JPEG", jpeg}, std::pair{"PNG", png}}) {
    double total[2] = {0, 0};
    const char* cases[2] = {"bare", "ours"};
    for (int c = 0; c < 2; ++c) RunCase(cases[c], path);  // warm the decoder's code and data
    for (int i = 0; i < runs; ++i)
      for (int c = 0; c < 2; ++c) {
        LARGE_INTEGER from, to;
        ::QueryPerformanceCounter(&from);
        RunCase(cases[c], path);
        ::QueryPerformanceCounter(&to);
        total[c] += Seconds(from, to);
      }
    double peak[2];
    for (int c = 0; c < 2; ++c) {
      peak[c] = PeakMiB(cases[c], path) - idle;
      std::printf("%-5s %-5s %10.1f %12.1f %14.2f %10.2f\n", label, cases[c],
                  total[c] / runs * 1000, peak[c], peak[c] / pictureMiB, peak[c] / floorMiB);
    }
    std::printf("%-5s ours/bare: time %.3f, peak %.3f\n\n", label, total[1] / total[0],
                peak[1] / peak[0]);
  }
  std::printf("Where the peaks come from (peak working set less the idle one):\n");
  for (const auto& [label, path] : {std::pair{"JPEG", jpeg}, std::pair{"PNG", png}}) {
    WIN32_FILE_ATTRIBUTE_DATA file{};
    ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &file);
    const double fileMiB =
        (static_cast<double>(file.nFileSizeHigh) * 4294967296.0 + file.nFileSizeLow) / 1048576.0;
    std::printf("\n%s file, %.1f MiB\n%-12s %9s %9s  %s\n", label, fileMiB, "case", "peak MiB",
                "of floor", "holds");
    for (const Case& c : kCases) {
      if (std::string(c.name) == "idle") continue;
      const double peak = PeakMiB(c.name, path) - idle;
      std::printf("%-12s %9.1f %9.2f  %s\n", c.name, peak, peak / floorMiB, c.holds);
    }
  }
  ::DeleteFileW(jpeg.c_str());
  ::DeleteFileW(png.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) Die("COM");
  if (argc == 4 && (std::string(argv[1]) == "peak" || std::string(argv[1]) == "weigh")) {
    const std::string file = argv[3];
    return Peak(argv[2], std::wstring(file.begin(), file.end()), std::string(argv[1]) == "weigh");
  }
  return Report(argc > 1 ? std::atoi(argv[1]) : 5);
}
