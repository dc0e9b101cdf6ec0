// The Windows test program. COM is started first because the picture
// decoders use the system's imaging component.
#include <gtest/gtest.h>
#include <objbase.h>

int main(int argc, char** argv) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  ::CoUninitialize();
  return result;
}
