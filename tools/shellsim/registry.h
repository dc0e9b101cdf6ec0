#pragma once

#include <windows.h>

#include <optional>

namespace shellsim {

// A REG_DWORD under HKEY_CURRENT_USER; empty when the key or value is missing
// or holds another type, which is how the shell itself would treat it.
inline std::optional<DWORD> ReadUserDword(const wchar_t* key, const wchar_t* value) {
  DWORD data = 0;
  DWORD size = sizeof(data);
  if (RegGetValueW(HKEY_CURRENT_USER, key, value, RRF_RT_REG_DWORD, nullptr, &data, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return data;
}

}  // namespace shellsim
