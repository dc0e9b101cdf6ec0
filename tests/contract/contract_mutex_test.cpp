// A named mutex tells copies of the program apart: the first to make a name
// holds it, and every later attempt finds it taken.
#include <gtest/gtest.h>

#include <string>

#include "contract/contract_fixture.h"

namespace veltrane::contract {
namespace {

TEST_F(ContractTest, ANamedMutexIsMadeOnceAndThenFoundTaken) {
  const std::wstring stem =
      L"Local\\VeltraneContractMutex" + std::to_wstring(Os().TickCount() % 100000);
  EXPECT_TRUE(Os().CreateNamedMutex(stem + L"A"));
  EXPECT_FALSE(Os().CreateNamedMutex(stem + L"A"));
  EXPECT_EQ(Os().GetLastError(), 183u);  // ERROR_ALREADY_EXISTS
  // Names are told apart exactly.
  EXPECT_TRUE(Os().CreateNamedMutex(stem + L"B"));
  EXPECT_FALSE(Os().CreateNamedMutex(stem + L"B"));
}

}  // namespace
}  // namespace veltrane::contract
