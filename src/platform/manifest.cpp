/*
 * Finds the dpiAware value by text search, without an XML parser, and does the arithmetic of dpi
 * virtualisation. The search narrows one span step by step, so each element counts only inside the
 * content found for its parent. The metric and dpi functions share one threshold and so switch
 * together. Nothing is kept between calls: the caller passes the awareness on to SeenDpi.
 */
#include "platform/manifest.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace veltrane {

namespace {

std::string_view Trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The unsigned parameter matters: tolower is undefined for negative values other than EOF.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The text of the first element named `name` inside [from, to) of `xml`
// (attributes allowed), or npos bounds when there is none.
struct Span {
  std::size_t begin = std::string_view::npos;
  std::size_t end = std::string_view::npos;
};

// Positions count from the start of `xml`, so a result can serve as the next `within`. In
// "<dpiAware>true</dpiAware>" the content is {10, 14}.
Span ElementContent(std::string_view xml, std::string_view name, Span within) {
  std::string open = "<", close = "</";
  open.append(name);
  close.append(name).append(">");
  std::size_t at = within.begin;
  while (true) {
    at = xml.find(open, at);
    if (at == std::string_view::npos || at >= within.end) return {};
    const std::size_t after = at + open.size();
    // "<dpiAwareness" is another element than "<dpiAware".
    if (after < xml.size() && (xml[after] == '>' || xml[after] == ' ' || xml[after] == '\t' ||
                               xml[after] == '\r' || xml[after] == '\n')) {
      const std::size_t contentBegin = xml.find('>', at);
      // A self-closing element ends the search with no content, even if another of that name
      // follows.
      if (contentBegin == std::string_view::npos || xml[contentBegin - 1] == '/') return {};
      const std::size_t contentEnd = xml.find(close, contentBegin);
      if (contentEnd == std::string_view::npos || contentEnd > within.end) return {};
      return {contentBegin + 1, contentEnd};
    }
    at = after;
  }
}

}  // namespace

bool ManifestDeclaresDpiAware(std::string_view manifestXml) {
  Span span{0, manifestXml.size()};
  for (std::string_view name : {"application", "windowsSettings", "dpiAware"}) {
    span = ElementContent(manifestXml, name, span);
    // An empty element has begin equal to end and passes here; npos would make substr throw.
    if (span.begin == std::string_view::npos) return false;
  }
  const std::string value = Lower(Trimmed(manifestXml.substr(span.begin, span.end - span.begin)));
  return value == "true" || value == "true/pm" || value == "per monitor";
}

namespace {
constexpr int kVirtualisedFrom = 144;
constexpr int kLogicalDpi = 96;
}  // namespace

int VirtualisedMetric(int physical, int dpi) {
  if (dpi < kVirtualisedFrom) return physical;
  // Multiplies in 64 bits to avoid overflow, then drops the fraction: 1366 at 144 dpi gives 910.
  return static_cast<int>(static_cast<long long>(physical) * kLogicalDpi / dpi);
}

// Unaware, 120 stays 120 and 144 becomes 96; aware, 192 stays 192.
int SeenDpi(int dpi, bool aware) { return aware || dpi < kVirtualisedFrom ? dpi : kLogicalDpi; }

}  // namespace veltrane
