// The product's names as the user meets them (window class, titles, the
// tray's name), its addresses and the texts that appear in more than one
// place. Nothing here is a setting the user can change.
#pragma once

#include <array>
#include <string_view>

namespace veltrane::app {

inline constexpr std::wstring_view kMainWindowClass = L"Veltrane";
inline constexpr std::wstring_view kApplicationTitle = L"Veltrane";
inline constexpr std::wstring_view kCaption = L"Veltrane 1.3.3 beta";
// The tip the tray icon shows on its own, and the first line of a longer one.
inline constexpr wchar_t kTrayTitle[] = L"Brindock";
inline constexpr std::wstring_view kHiddenArgument = L"-hidden";

// The project's web page: the link label's text and the address it opens.
inline constexpr std::wstring_view kWebPageUrl = L"http://veltrane.example.org";
// The donation page: host and one hosted-button identifier per amount.
inline constexpr std::string_view kDonationHost = "donate.veltrane.example.org";
inline constexpr std::array<std::string_view, 4> kDonationButtonIds = {"VLT3USD", "VLT5USD",
                                                                       "VLT10USD", "VLTMORE"};
inline constexpr std::wstring_view kCreditLine = L"Veltrane by the Veltrane project team";

}  // namespace veltrane::app
