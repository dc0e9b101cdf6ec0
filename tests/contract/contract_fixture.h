// Shared set-up of the contract tests: a fresh backend per test and a
// registry key of the test's own that is emptied again afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "contract/contract_backend.h"

namespace veltrane::contract {

class ContractTest : public ::testing::Test {
 protected:
  void SetUp() override { backend_ = MakeContractBackend(); }
  os::Os& Os() { return backend_->Os(); }
  ContractBackend& Backend() { return *backend_; }

 private:
  std::unique_ptr<ContractBackend> backend_;
};

// Values created through SetValue are deleted at the end; the empty keys
// stay behind, which is harmless in a throw-away prefix.
class ContractRegistryTest : public ContractTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // HKCU-relative path of this test's own key (not created until used).
  const std::wstring& Base() const { return base_; }
  void SetValue(const std::wstring& subKey, const std::wstring& name, std::uint32_t type,
                const std::vector<std::uint8_t>& data);

 private:
  std::wstring base_;
  std::set<std::pair<std::wstring, std::wstring>> created_;
};

// UTF-16LE bytes of `text` followed by the terminating zero, as REG_SZ data.
std::vector<std::uint8_t> Utf16z(const std::wstring& text);

}  // namespace veltrane::contract
