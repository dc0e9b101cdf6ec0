#include "platform/error.h"

namespace veltrane {

std::wstring Format(const std::wstring& pattern, const std::wstring& value) {
  std::wstring out = pattern;
  if (auto at = out.find(L"%s"); at != std::wstring::npos) out.replace(at, 2, value);
  return out;
}

}  // namespace veltrane
