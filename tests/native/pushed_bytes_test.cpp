// The reference the Windows programs are held to is this build's own.
#include "win32/pushed_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace veltrane::pushed_bytes {
namespace {

TEST(PushedBytes, TheReferenceIsWhatThisBuildPushes) {
  for (const Case& c : kCases)
    if (const std::uint64_t made = PushedChecksum(c); made != c.checksum) {
      char line[32];
      std::snprintf(line, sizeof line, "0x%016llXull", static_cast<unsigned long long>(made));
      ADD_FAILURE() << c.pictureW << "x" << c.pictureH << " on " << c.screenW << "x" << c.screenH
                    << (c.sampling == gfx::Sampling::Smooth ? ", smooth" : ", nearest")
                    << ": this build pushes " << line;
    }
}

}  // namespace
}  // namespace veltrane::pushed_bytes
