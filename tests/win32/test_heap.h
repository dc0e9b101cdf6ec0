// The heap as the program may meet it, on demand: the 32-bit heap at its
// worst, where blocks start 8 bytes past a 16-byte boundary whatever
// alignment `new` claims to give, and a heap with nothing left.
#pragma once

namespace veltrane {

// While one lives, every block plain `new` hands out, on any thread, starts 8
// bytes past a 16-byte boundary; otherwise blocks start on one.
class MisalignedHeap {
 public:
  MisalignedHeap();
  ~MisalignedHeap();
  MisalignedHeap(const MisalignedHeap&) = delete;
  MisalignedHeap& operator=(const MisalignedHeap&) = delete;
};

// While one lives, plain `new` fails on every thread: std::bad_alloc, or null
// for the nothrow forms.
class ExhaustedHeap {
 public:
  ExhaustedHeap();
  ~ExhaustedHeap();
  ExhaustedHeap(const ExhaustedHeap&) = delete;
  ExhaustedHeap& operator=(const ExhaustedHeap&) = delete;
};

}  // namespace veltrane
