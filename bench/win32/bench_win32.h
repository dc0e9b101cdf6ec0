// What the Windows benchmarks share: failing loudly, COM pointers, the
// imaging factory, and a large test picture made on the spot. Include it
// after <windows.h> and <wincodec.h>.
#pragma once

#include <wrl/client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace veltrane::bench {

// The benchmark's name, for its error lines; each program defines it.
const char* BenchName();

[[noreturn]] inline void Die(const char* what, HRESULT hr = S_OK) {
  std::fprintf(stderr, "%s: %s (0x%08lX)\n", BenchName(), what, static_cast<unsigned long>(hr));
  std::exit(2);
}
// Seconds on the performance counter.
inline double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

inline void Ok(HRESULT hr, const char* what) {
  if (FAILED(hr)) Die(what, hr);
}

using Microsoft::WRL::ComPtr;

// The imaging factory of the calling thread's apartment, made once.
inline IWICImagingFactory* Factory() {
  static IWICImagingFactory* factory = [] {
    IWICImagingFactory* f = nullptr;
    Ok(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                          IID_IWICImagingFactory, reinterpret_cast<void**>(&f)),
       "imaging factory");
    return f;
  }();
  return factory;
}

// Something like a photograph: smooth light across the frame with fine grain
// (from `seed`), so no encoder gets it for free.
inline void WritePhotoLike(const GUID& container, const std::wstring& path, int width, int height,
                           std::uint32_t seed) {
  std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 3);
  const auto clamp = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int grain = static_cast<int>((seed >> 16) & 15) - 8;
      std::uint8_t* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
      p[0] = clamp(x * 255 / width + grain);
      p[1] = clamp(y * 255 / height + grain);
      p[2] = clamp(((x / 40 + y / 40) % 2 ? 180 : 60) + grain);
    }
  ComPtr<IWICStream> stream;
  Ok(Factory()->CreateStream(&stream), "stream");
  Ok(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE), "output file");
  ComPtr<IWICBitmapEncoder> encoder;
  Ok(Factory()->CreateEncoder(container, nullptr, &encoder), "encoder");
  Ok(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), "encoder init");
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  Ok(encoder->CreateNewFrame(&frame, &options), "frame");
  Ok(frame->Initialize(options.Get()), "frame init");
  Ok(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)), "size");
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  Ok(frame->SetPixelFormat(&format), "pixel format");
  Ok(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width) * 3,
                        static_cast<UINT>(pixels.size()), pixels.data()),
     "pixels");
  Ok(frame->Commit(), "frame commit");
  Ok(encoder->Commit(), "commit");
}

}  // namespace veltrane::bench
