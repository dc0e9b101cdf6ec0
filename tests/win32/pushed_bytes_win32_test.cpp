// The Windows programs, the 32-bit one too, push what the native build
// makes, byte for byte.
#include <gtest/gtest.h>

#include "win32/pushed_bytes.h"

namespace veltrane::pushed_bytes {
namespace {

TEST(PushedBytes, TheWholePictureIsTheNativeBuildsToTheByte) {
  for (const Case& c : kCases)
    EXPECT_EQ(PushedChecksum(c), c.checksum)
        << c.pictureW << "x" << c.pictureH << " on " << c.screenW << "x" << c.screenH
        << (c.sampling == gfx::Sampling::Smooth ? ", smooth" : ", nearest");
}

}  // namespace
}  // namespace veltrane::pushed_bytes
