/*
 * Turns the bytes of a private-profile file into sections and entries, answers reads and writes on
 * them, and turns them back into bytes. Parse first settles the encoding and decodes the bytes to
 * UTF-16 units, so line splitting, trimming and name matching work on one form of text. The
 * encoding stays in the File, and Serialize picks the encoder and the byte order mark by it. A
 * read is Lookup, whose result goes to ReadResult for the default, the quotes and the buffer size;
 * a write is Store, then Serialize when Store returns true. No function here touches the disk or
 * keeps state of its own: what lasts between calls is in the File the caller holds.
 */
#include "platform/headless/ini.h"

#include <algorithm>
#include <iterator>

namespace veltrane::headless::ini {

namespace {

// Windows-1252 in 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

struct BestFit {
  char16_t from;
  std::uint8_t to;
};

// The closest Windows-1252 byte of characters the code page lacks, as the
// system's conversion picks it (read off WideCharToMultiByte under Wine 8);
// any other character becomes "?". Sorted by `from`.
constexpr BestFit kCp1252BestFit[] = {
    {0x0100, 0x41}, {0x0101, 0x61}, {0x0102, 0x41}, {0x0103, 0x61}, {0x0104, 0x41}, {0x0105, 0x61},
    {0x0106, 0x43}, {0x0107, 0x63}, {0x0108, 0x43}, {0x0109, 0x63}, {0x010A, 0x43}, {0x010B, 0x63},
    {0x010C, 0x43}, {0x010D, 0x63}, {0x010E, 0x44}, {0x010F, 0x64}, {0x0110, 0xD0}, {0x0111, 0x64},
    {0x0112, 0x45}, {0x0113, 0x65}, {0x0114, 0x45}, {0x0115, 0x65}, {0x0116, 0x45}, {0x0117, 0x65},
    {0x0118, 0x45}, {0x0119, 0x65}, {0x011A, 0x45}, {0x011B, 0x65}, {0x011C, 0x47}, {0x011D, 0x67},
    {0x011E, 0x47}, {0x011F, 0x67}, {0x0120, 0x47}, {0x0121, 0x67}, {0x0122, 0x47}, {0x0123, 0x67},
    {0x0124, 0x48}, {0x0125, 0x68}, {0x0126, 0x48}, {0x0127, 0x68}, {0x0128, 0x49}, {0x0129, 0x69},
    {0x012A, 0x49}, {0x012B, 0x69}, {0x012C, 0x49}, {0x012D, 0x69}, {0x012E, 0x49}, {0x012F, 0x69},
    {0x0130, 0x49}, {0x0131, 0x69}, {0x0134, 0x4A}, {0x0135, 0x6A}, {0x0136, 0x4B}, {0x0137, 0x6B},
    {0x0139, 0x4C}, {0x013A, 0x6C}, {0x013B, 0x4C}, {0x013C, 0x6C}, {0x013D, 0x4C}, {0x013E, 0x6C},
    {0x0141, 0x4C}, {0x0142, 0x6C}, {0x0143, 0x4E}, {0x0144, 0x6E}, {0x0145, 0x4E}, {0x0146, 0x6E},
    {0x0147, 0x4E}, {0x0148, 0x6E}, {0x014C, 0x4F}, {0x014D, 0x6F}, {0x014E, 0x4F}, {0x014F, 0x6F},
    {0x0150, 0x4F}, {0x0151, 0x6F}, {0x0154, 0x52}, {0x0155, 0x72}, {0x0156, 0x52}, {0x0157, 0x72},
    {0x0158, 0x52}, {0x0159, 0x72}, {0x015A, 0x53}, {0x015B, 0x73}, {0x015C, 0x53}, {0x015D, 0x73},
    {0x015E, 0x53}, {0x015F, 0x73}, {0x0162, 0x54}, {0x0163, 0x74}, {0x0164, 0x54}, {0x0165, 0x74},
    {0x0166, 0x54}, {0x0167, 0x74}, {0x0168, 0x55}, {0x0169, 0x75}, {0x016A, 0x55}, {0x016B, 0x75},
    {0x016C, 0x55}, {0x016D, 0x75}, {0x016E, 0x55}, {0x016F, 0x75}, {0x0170, 0x55}, {0x0171, 0x75},
    {0x0172, 0x55}, {0x0173, 0x75}, {0x0174, 0x57}, {0x0175, 0x77}, {0x0176, 0x59}, {0x0177, 0x79},
    {0x0179, 0x5A}, {0x017A, 0x7A}, {0x017B, 0x5A}, {0x017C, 0x7A}, {0x0180, 0x62}, {0x0189, 0xD0},
    {0x0191, 0x83}, {0x0197, 0x49}, {0x019A, 0x6C}, {0x019F, 0x4F}, {0x01A0, 0x4F}, {0x01A1, 0x6F},
    {0x01AB, 0x74}, {0x01AE, 0x54}, {0x01AF, 0x55}, {0x01B0, 0x75}, {0x01B6, 0x7A}, {0x01C0, 0x7C},
    {0x01C3, 0x21}, {0x01CD, 0x41}, {0x01CE, 0x61}, {0x01CF, 0x49}, {0x01D0, 0x69}, {0x01D1, 0x4F},
    {0x01D2, 0x6F}, {0x01D3, 0x55}, {0x01D4, 0x75}, {0x01D5, 0x55}, {0x01D6, 0x75}, {0x01D7, 0x55},
    {0x01D8, 0x75}, {0x01D9, 0x55}, {0x01DA, 0x75}, {0x01DB, 0x55}, {0x01DC, 0x75}, {0x01DE, 0x41},
    {0x01DF, 0x61}, {0x01E4, 0x47}, {0x01E5, 0x67}, {0x01E6, 0x47}, {0x01E7, 0x67}, {0x01E8, 0x4B},
    {0x01E9, 0x6B}, {0x01EA, 0x4F}, {0x01EB, 0x6F}, {0x01EC, 0x4F}, {0x01ED, 0x6F}, {0x01F0, 0x6A},
    {0x0261, 0x67}, {0x02B9, 0x27}, {0x02BA, 0x22}, {0x02BC, 0x27}, {0x02C4, 0x5E}, {0x02C8, 0x27},
    {0x02C9, 0xAF}, {0x02CA, 0xB4}, {0x02CB, 0x60}, {0x02CD, 0x5F}, {0x02DA, 0xB0}, {0x0300, 0x60},
    {0x0301, 0xB4}, {0x0302, 0x5E}, {0x0303, 0x7E}, {0x0304, 0xAF}, {0x0305, 0xAF}, {0x0308, 0xA8},
    {0x030A, 0xB0}, {0x030E, 0x22}, {0x0327, 0xB8}, {0x0331, 0x5F}, {0x0332, 0x5F}, {0x037E, 0x3B},
    {0x0393, 0x47}, {0x0398, 0x54}, {0x03A3, 0x53}, {0x03A6, 0x46}, {0x03A9, 0x4F}, {0x03B1, 0x61},
    {0x03B2, 0xDF}, {0x03B4, 0x64}, {0x03B5, 0x65}, {0x03BC, 0xB5}, {0x03C0, 0x70}, {0x03C3, 0x73},
    {0x03C4, 0x74}, {0x03C6, 0x66}, {0x04BB, 0x68}, {0x0589, 0x3A}, {0x066A, 0x25}, {0x2000, 0x20},
    {0x2001, 0x20}, {0x2002, 0x20}, {0x2003, 0x20}, {0x2004, 0x20}, {0x2005, 0x20}, {0x2006, 0x20},
    {0x2010, 0x2D}, {0x2011, 0x2D}, {0x2017, 0x3D}, {0x2024, 0xB7}, {0x2032, 0x27}, {0x2035, 0x60},
    {0x2044, 0x2F}, {0x2070, 0xB0}, {0x2074, 0x34}, {0x2075, 0x35}, {0x2076, 0x36}, {0x2077, 0x37},
    {0x2078, 0x38}, {0x207F, 0x6E}, {0x2080, 0x30}, {0x2081, 0x31}, {0x2082, 0x32}, {0x2083, 0x33},
    {0x2084, 0x34}, {0x2085, 0x35}, {0x2086, 0x36}, {0x2087, 0x37}, {0x2088, 0x38}, {0x2089, 0x39},
    {0x20A1, 0xA2}, {0x20A4, 0xA3}, {0x20A7, 0x50}, {0x2102, 0x43}, {0x2107, 0x45}, {0x210A, 0x67},
    {0x210B, 0x48}, {0x210C, 0x48}, {0x210D, 0x48}, {0x210E, 0x68}, {0x2110, 0x49}, {0x2111, 0x49},
    {0x2112, 0x4C}, {0x2113, 0x6C}, {0x2115, 0x4E}, {0x2118, 0x50}, {0x2119, 0x50}, {0x211A, 0x51},
    {0x211B, 0x52}, {0x211C, 0x52}, {0x211D, 0x52}, {0x2124, 0x5A}, {0x2128, 0x5A}, {0x212A, 0x4B},
    {0x212B, 0xC5}, {0x212C, 0x42}, {0x212D, 0x43}, {0x212E, 0x65}, {0x212F, 0x65}, {0x2130, 0x45},
    {0x2131, 0x46}, {0x2133, 0x4D}, {0x2134, 0x6F}, {0x2205, 0xD8}, {0x2212, 0x2D}, {0x2213, 0xB1},
    {0x2215, 0x2F}, {0x2216, 0x5C}, {0x2217, 0x2A}, {0x2218, 0xB0}, {0x2219, 0xB7}, {0x221A, 0x76},
    {0x221E, 0x38}, {0x2223, 0x7C}, {0x2229, 0x6E}, {0x2236, 0x3A}, {0x223C, 0x7E}, {0x2248, 0x98},
    {0x2261, 0x3D}, {0x2264, 0x3D}, {0x2265, 0x3D}, {0x226A, 0xAB}, {0x226B, 0xBB}, {0x22C5, 0xB7},
    {0x2302, 0xA6}, {0x2303, 0x5E}, {0x2310, 0xAC}, {0x2320, 0x28}, {0x2321, 0x29}, {0x2329, 0x3C},
    {0x232A, 0x3E}, {0x2500, 0x2D}, {0x2502, 0xA6}, {0x250C, 0x2B}, {0x2510, 0x2B}, {0x2514, 0x2B},
    {0x2518, 0x2B}, {0x251C, 0x2B}, {0x2524, 0xA6}, {0x252C, 0x2D}, {0x2534, 0x2D}, {0x253C, 0x2B},
    {0x2550, 0x2D}, {0x2551, 0xA6}, {0x2552, 0x2B}, {0x2553, 0x2B}, {0x2554, 0x2B}, {0x2555, 0x2B},
    {0x2556, 0x2B}, {0x2557, 0x2B}, {0x2558, 0x2B}, {0x2559, 0x2B}, {0x255A, 0x2B}, {0x255B, 0x2B},
    {0x255C, 0x2B}, {0x255D, 0x2B}, {0x255E, 0xA6}, {0x255F, 0xA6}, {0x2560, 0xA6}, {0x2561, 0xA6},
    {0x2562, 0xA6}, {0x2563, 0xA6}, {0x2564, 0x2D}, {0x2565, 0x2D}, {0x2566, 0x2D}, {0x2567, 0x2D},
    {0x2568, 0x2D}, {0x2569, 0x2D}, {0x256A, 0x2B}, {0x256B, 0x2B}, {0x256C, 0x2B}, {0x2580, 0xAF},
    {0x2584, 0x5F}, {0x2588, 0xA6}, {0x258C, 0xA6}, {0x2590, 0xA6}, {0x2591, 0xA6}, {0x2592, 0xA6},
    {0x2593, 0xA6}, {0x25A0, 0xA6}, {0x263C, 0xA4}, {0x2758, 0x7C}, {0x3000, 0x20}, {0x3008, 0x3C},
    {0x3009, 0x3E}, {0x300A, 0xAB}, {0x300B, 0xBB}, {0x301A, 0x5B}, {0x301B, 0x5D}, {0x30FB, 0xB7},
    {0xFF01, 0x21}, {0xFF02, 0x22}, {0xFF03, 0x23}, {0xFF04, 0x24}, {0xFF05, 0x25}, {0xFF06, 0x26},
    {0xFF07, 0x27}, {0xFF08, 0x28}, {0xFF09, 0x29}, {0xFF0A, 0x2A}, {0xFF0B, 0x2B}, {0xFF0C, 0x2C},
    {0xFF0D, 0x2D}, {0xFF0E, 0x2E}, {0xFF0F, 0x2F}, {0xFF10, 0x30}, {0xFF11, 0x31}, {0xFF12, 0x32},
    {0xFF13, 0x33}, {0xFF14, 0x34}, {0xFF15, 0x35}, {0xFF16, 0x36}, {0xFF17, 0x37}, {0xFF18, 0x38},
    {0xFF19, 0x39}, {0xFF1A, 0x3A}, {0xFF1B, 0x3B}, {0xFF1C, 0x3C}, {0xFF1D, 0x3D}, {0xFF1E, 0x3E},
    {0xFF20, 0x40}, {0xFF21, 0x41}, {0xFF22, 0x42}, {0xFF23, 0x43}, {0xFF24, 0x44}, {0xFF25, 0x45},
    {0xFF26, 0x46}, {0xFF27, 0x47}, {0xFF28, 0x48}, {0xFF29, 0x49}, {0xFF2A, 0x4A}, {0xFF2B, 0x4B},
    {0xFF2C, 0x4C}, {0xFF2D, 0x4D}, {0xFF2E, 0x4E}, {0xFF2F, 0x4F}, {0xFF30, 0x50}, {0xFF31, 0x51},
    {0xFF32, 0x52}, {0xFF33, 0x53}, {0xFF34, 0x54}, {0xFF35, 0x55}, {0xFF36, 0x56}, {0xFF37, 0x57},
    {0xFF38, 0x58}, {0xFF39, 0x59}, {0xFF3A, 0x5A}, {0xFF3B, 0x5B}, {0xFF3C, 0x5C}, {0xFF3D, 0x5D},
    {0xFF3E, 0x5E}, {0xFF3F, 0x5F}, {0xFF40, 0x60}, {0xFF41, 0x61}, {0xFF42, 0x62}, {0xFF43, 0x63},
    {0xFF44, 0x64}, {0xFF45, 0x65}, {0xFF46, 0x66}, {0xFF47, 0x67}, {0xFF48, 0x68}, {0xFF49, 0x69},
    {0xFF4A, 0x6A}, {0xFF4B, 0x6B}, {0xFF4C, 0x6C}, {0xFF4D, 0x6D}, {0xFF4E, 0x6E}, {0xFF4F, 0x6F},
    {0xFF50, 0x70}, {0xFF51, 0x71}, {0xFF52, 0x72}, {0xFF53, 0x73}, {0xFF54, 0x74}, {0xFF55, 0x75},
    {0xFF56, 0x76}, {0xFF57, 0x77}, {0xFF58, 0x78}, {0xFF59, 0x79}, {0xFF5A, 0x7A}, {0xFF5B, 0x7B},
    {0xFF5C, 0x7C}, {0xFF5D, 0x7D}, {0xFF5E, 0x7E},
};

// Each byte gives exactly one character, so no input fails: 0x80 becomes U+20AC through the table,
// while 0xE9 lies outside the table's range and becomes U+00E9 unchanged.
std::wstring DecodeAnsi(const std::uint8_t* p, std::size_t n) {
  std::wstring out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t b = p[i];
    out += (b >= 0x80 && b < 0xA0) ? static_cast<wchar_t>(kCp1252High[b - 0x80])
                                   : static_cast<wchar_t>(b);
  }
  return out;
}

std::uint8_t AnsiByte(wchar_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  // Positions such as 0x81 stand in the table as themselves, so U+0081 finds its way back to byte
  // 0x81 and a decoded byte survives a rewrite unchanged.
  for (int i = 0; i < 32; ++i)
    if (static_cast<wchar_t>(kCp1252High[i]) == c) return static_cast<std::uint8_t>(0x80 + i);
  // The binary search relies on the table's order: an entry added out of place could hide itself
  // and others from the search.
  const auto fit = std::lower_bound(
      std::begin(kCp1252BestFit), std::end(kCp1252BestFit), c,
      [](const BestFit& f, wchar_t v) { return static_cast<wchar_t>(f.from) < v; });
  // The search stops at the first entry not below `c`, which may belong to another character:
  // U+0132 is not listed and lands on the entry of U+0134, so without the comparison it would
  // become "J" instead of "?".
  if (fit != std::end(kCp1252BestFit) && static_cast<wchar_t>(fit->from) == c) return fit->to;
  return '?';
}

// A wchar_t holds a UTF-16 unit on Windows and may hold a whole character
// here: such a character becomes its surrogate pair, nonsense U+FFFD.
void PutUnit(std::wstring& out, std::uint32_t c) {
  if (c > 0x10FFFF) {
    out += static_cast<wchar_t>(0xFFFD);
  } else if (c < 0x10000) {
    out += static_cast<wchar_t>(c);
  } else {
    // U+1F600 leaves 0xF600 here; its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
    // give 0xDE00.
    c -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (c >> 10));
    out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  }
}

// One character of UTF-8 after its lead byte `b`, the system's way: a bad
// sequence is one U+FFFD that takes the lead and the continuation bytes read
// before the fault, and a sequence cut off by the end of the file takes all
// that is left. Nothing for a bad sequence.
std::optional<std::uint32_t> DecodeUtf8Char(std::uint8_t b, const std::uint8_t*& at,
                                            const std::uint8_t* end) {
  // The leads 0xC0, 0xC1 and 0xF5 to 0xFF get no length because no valid sequence starts with
  // them, and neither does a stray continuation byte; each is refused with `at` still just after
  // it, so it costs one U+FFFD and decoding goes on with the next byte.
  const int extra = (b >= 0xC2 && b <= 0xDF)   ? 1
                    : (b >= 0xE0 && b <= 0xEF) ? 2
                    : (b >= 0xF0 && b <= 0xF4) ? 3
                                               : 0;
  if (extra == 0) return std::nullopt;
  // This check also lets the reads below go without bounds checks, since all the bytes the lead
  // asks for are there.
  if (end - at < extra) {
    at = end;
    return std::nullopt;
  }
  // The shift leaves just the payload bits of the lead: 0x1F for one continuation byte, 0x0F for
  // two and 0x07 for three. 0xE2 with two to come gives 2.
  std::uint32_t c = b & (0x3F >> extra);
  int left = extra;
  // Adds six bits to the value but does not move `at`; the caller steps on only once it accepts
  // the byte. A refused byte is therefore read again as the start of the next character.
  auto next = [&](std::uint32_t& into) {
    // Flipping the top bit maps the continuation bytes 0x80 to 0xBF onto 0 to 0x3F and everything
    // else to 0x40 or more, so one comparison checks the form and leaves the payload. 0x82 gives
    // 2, 0x41 gives 0xC1 and is refused.
    const std::uint32_t bits = static_cast<std::uint32_t>(*at ^ 0x80);
    if (bits >= 0x40) return false;
    into = (into << 6) | bits;
    return true;
  };
  if (left == 3) {
    if (!next(c)) return std::nullopt;
    ++at;
    // Here `c` lacks its last twelve bits, so a value below 0x10 means a character below U+10000,
    // which three bytes can hold. F0 80 fails this way after the 80 has been taken.
    if (c < 0x10) return std::nullopt;  // overlong
    --left;
  }
  if (left == 2) {
    if (!next(c)) return std::nullopt;
    // The limits here are shifted by six because the last byte is still to come. F4 90 80 gives
    // 0x4400, which is 0x110000 >> 6, and is refused before `at` moves: the second 80 is left over
    // and becomes a U+FFFD of its own.
    if (c >= (0x110000 >> 6)) return std::nullopt;  // beyond Unicode
    ++at;
    if (c < 0x20) return std::nullopt;                                  // overlong
    // ED A0 gives 0x360, the same as 0xD800 >> 6. A four-byte sequence arrives with at least 0x400
    // and so cannot be caught by this or the line before.
    if (c >= (0xD800 >> 6) && c <= (0xDFFF >> 6)) return std::nullopt;  // a surrogate
  }
  if (!next(c)) return std::nullopt;
  ++at;
  if (c < 0x80) return std::nullopt;  // overlong
  return c;
}

// The reserved size is enough for any input, as no byte yields more than one unit: four bytes make
// at most a surrogate pair, and a bad sequence makes one U+FFFD for at least its lead.
std::wstring DecodeUtf8(const std::uint8_t* p, std::size_t n) {
  std::wstring out;
  out.reserve(n);
  const std::uint8_t* const end = p + n;
  for (const std::uint8_t* at = p; at < end;) {
    // Stepping past the lead before decoding guarantees progress, even when DecodeUtf8Char refuses
    // the sequence without taking another byte.
    const std::uint8_t b = *at++;
    if (b < 0x80) {
      out += static_cast<wchar_t>(b);
    } else if (auto c = DecodeUtf8Char(b, at, end)) {
      PutUnit(out, *c);
    } else {
      out += static_cast<wchar_t>(0xFFFD);
    }
  }
  return out;
}

// Does not check `c`: the caller has to keep it at or below 0x10FFFF and out of the surrogates, as
// EncodeUtf8 does. U+20AC takes the three-byte branch and becomes E2 82 AC.
void PutUtf8(std::vector<std::uint8_t>& out, std::uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<std::uint8_t>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
    out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<std::uint8_t>(0xF0 | (c >> 18)));
    out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  }
}

bool IsHighSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A lone surrogate has no UTF-8 form and is written as U+FFFD.
void EncodeUtf8(std::vector<std::uint8_t>& out, const std::wstring& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<std::uint32_t>(text[i]);
    // The pair is looked for even though a wchar_t may hold a whole character, because decoded
    // text is held in units. Checking the size first keeps a high surrogate at the very end from
    // reading past the text.
    if (IsHighSurrogate(c) && i + 1 < text.size() &&
        IsLowSurrogate(static_cast<std::uint32_t>(text[i + 1]))) {
      // The reverse of PutUnit: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600. The
      // low half is then skipped, or it would be written again as U+FFFD.
      PutUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      PutUtf8(out, (IsHighSurrogate(c) || IsLowSurrogate(c) || c > 0x10FFFF) ? 0xFFFD : c);
    }
  }
}

void EncodeUtf16(std::vector<std::uint8_t>& out, const std::wstring& text, bool bigEndian) {
  // Splitting into units first keeps every value within 16 bits, so the two bytes taken below lose
  // nothing. Lone surrogates pass through as they are, unlike in UTF-8.
  std::wstring units;
  for (wchar_t c : text) PutUnit(units, static_cast<std::uint32_t>(c));
  for (wchar_t u : units) {
    const auto lo = static_cast<std::uint8_t>(u & 0xFF), hi = static_cast<std::uint8_t>(u >> 8);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
}

// The range from tab to CR takes in LF, VT and FF. NUL is not a blank: it ends the text in
// CutAtNul instead of being trimmed.
bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r') || c == 0x1A; }

// The system's text ends at a NUL.
std::wstring CutAtNul(std::wstring s) {
  const std::size_t nul = s.find(L'\0');
  if (nul != std::wstring::npos) s.resize(nul);
  return s;
}

// Text made only of blanks gives an empty string: the first loop runs to the end and the second
// then has nothing to do.
std::wstring Trim(const std::wstring& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// A name passed to the system: a C string, blanks around it ignored.
std::wstring ArgumentName(const std::wstring& s) { return Trim(CutAtNul(s)); }

// Letters beyond ASCII stay as they are, so "É" and "é" name two different keys.
wchar_t FoldAscii(wchar_t c) { return (c >= L'a' && c <= L'z') ? c - (L'a' - L'A') : c; }

// The size comparison must come first: std::equal is given no end for `b` and would read past a
// shorter one.
bool SameName(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](wchar_t x, wchar_t y) { return FoldAscii(x) == FoldAscii(y); });
}

// A template so that Lookup gets a pointer to a const section and Store one it can change. The
// pointer goes into the vector and is valid only until a section is added; nullptr means that no
// name matches.
template <typename Sections>
auto FindSection(Sections& sections, const std::wstring& name) -> decltype(&sections.front()) {
  for (auto& s : sections)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

// The marks are tested with the size first, so an empty or one-byte file falls through to ANSI.
// The mark itself is left out of the text, and Serialize puts it back.
std::wstring DecodeText(const std::vector<std::uint8_t>& bytes, Encoding& encoding) {
  const std::size_t n = bytes.size();
  if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    encoding = Encoding::Utf8Bom;
    return DecodeUtf8(bytes.data() + 3, n - 3);
  }
  if (n >= 2 &&
      ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    const bool big = bytes[0] == 0xFE;
    encoding = big ? Encoding::Utf16Be : Encoding::Utf16Le;
    std::wstring text;
    // An odd last byte has no partner; the system reads past the end there.
    for (std::size_t i = 2; i + 1 < n; i += 2)
      text += static_cast<wchar_t>(big ? (bytes[i] << 8) | bytes[i + 1]
                                       : bytes[i] | (bytes[i + 1] << 8));
    return text;
  }
  encoding = Encoding::Ansi;
  return DecodeAnsi(bytes.data(), n);
}

}  // namespace

File Parse(const std::vector<std::uint8_t>& bytes) {
  File file;
  const std::wstring text = DecodeText(bytes, file.encoding);
  // A new File already holds its headerless section, so front() exists and lines before the first
  // header have a place to go.
  Section* current = &file.sections.front();
  const Entry* previous = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = Trim(text.substr(start, end - start));
    // A CRLF ends the line at the CR and leaves an empty line before the LF, which the next test
    // drops. At the end of the text this puts `start` beyond its size and ends the loop.
    start = end + 1;
    if (line.empty()) continue;
    if (line[0] == L'[') {
      // "[a]b] x" opens the section "a]b": the last bracket counts and what follows it is ignored.
      // A line with "[" but no "]" goes on below as a key.
      const std::size_t close = line.rfind(L']');
      if (close != std::wstring::npos) {
        file.sections.push_back(Section{CutAtNul(Trim(line.substr(1, close - 1))), {}});
        // Adding a section may move the whole vector, so `current` has to be taken anew from it.
        // Clearing `previous` lets the new section keep an empty-named line of its own.
        current = &file.sections.back();
        previous = nullptr;
        continue;
      }
    }
    // Only the first "=" divides the line: "a=b=c" is the key "a" with the value "b=c".
    const std::size_t eq = line.find(L'=');
    const std::wstring name = eq == std::wstring::npos ? line : Trim(line.substr(0, eq));
    // Of several lines in a row whose name is empty, the system keeps the first.
    if (name.empty() && previous && previous->key.empty()) continue;
    // Trimming comes before the cut at a NUL, the opposite of ArgumentName, so blanks that stand
    // right before a NUL stay in the stored name or value.
    Entry entry{CutAtNul(name), std::nullopt};
    // "key=" stores an empty value while "key" stores none; Lookup and Serialize both depend on
    // the difference.
    if (eq != std::wstring::npos) entry.value = CutAtNul(Trim(line.substr(eq + 1)));
    current->entries.push_back(std::move(entry));
    // Taken after the push, as growing the vector may move its entries and leave an older pointer
    // dangling.
    previous = &current->entries.back();
  }
  return file;
}

std::vector<std::uint8_t> Serialize(const File& file) {
  std::wstring text;
  for (const Section& s : file.sections) {
    if (!s.name.empty()) text += L"[" + s.name + L"]\r\n";
    // An entry without a value is written without "=", so it reads back as it was; one with an
    // empty value keeps its "=".
    for (const Entry& e : s.entries) text += e.key + (e.value ? L"=" + *e.value : L"") + L"\r\n";
  }
  std::vector<std::uint8_t> out;
  switch (file.encoding) {
    case Encoding::Utf16Le:
      // The mark has to go in before the text is encoded, as the encoders append to `out`. ANSI
      // has no mark, and its branch replaces `out` whole.
      out = {0xFF, 0xFE};
      EncodeUtf16(out, text, false);
      break;
    case Encoding::Utf16Be:
      out = {0xFE, 0xFF};
      EncodeUtf16(out, text, true);
      break;
    case Encoding::Utf8Bom:
      out = {0xEF, 0xBB, 0xBF};
      EncodeUtf8(out, text);
      break;
    case Encoding::Ansi:
      out = TextToAnsi(text);
      break;
  }
  return out;
}

std::wstring AnsiToText(const std::vector<std::uint8_t>& bytes) {
  return DecodeAnsi(bytes.data(), bytes.size());
}

// Characters are split into units before the lookup, so the output has one byte per UTF-16 unit
// whether the text came as whole characters or as pairs.
std::vector<std::uint8_t> TextToAnsi(const std::wstring& text) {
  std::wstring units;
  for (wchar_t c : text) PutUnit(units, static_cast<std::uint32_t>(c));
  std::vector<std::uint8_t> out;
  out.reserve(units.size());
  for (wchar_t c : units) out.push_back(AnsiByte(c));
  return out;
}

std::wstring Utf8ToText(const std::vector<std::uint8_t>& bytes) {
  return DecodeUtf8(bytes.data(), bytes.size());
}

std::vector<std::uint8_t> TextToUtf8(const std::wstring& text) {
  std::vector<std::uint8_t> out;
  EncodeUtf8(out, text);
  return out;
}

std::optional<std::wstring> Lookup(const File& file, const std::wstring& section,
                                   const std::wstring& key) {
  // Only the first section of a name counts.
  const Section* s = FindSection(file.sections, ArgumentName(section));
  if (!s) return std::nullopt;
  // The first key that matches decides: if it has no "=", the result is nothing, even when a later
  // line of the same name has a value.
  const std::wstring name = ArgumentName(key);
  for (const Entry& e : s->entries)
    if (SameName(e.key, name)) return e.value;
  return std::nullopt;
}

std::wstring ReadResult(const std::optional<std::wstring>& found, const std::wstring& defaultValue,
                        std::uint32_t bufferChars) {
  // Must come before the arithmetic below, where bufferChars - 1 would wrap around for zero.
  if (bufferChars == 0) return std::wstring();
  std::wstring value;
  if (found) {
    value = *found;
  } else {
    // Trailing spaces of the default go, all but a first character.
    value = CutAtNul(defaultValue);
    // A default of three spaces comes back as one space. A value found in the file is not
    // shortened here.
    std::size_t keep = value.size();
    while (keep > 1 && value[keep - 1] == L' ') --keep;
    value.resize(keep);
  }
  // Quotes come off after the copy into the buffer, which the closing quote
  // may not fit: then the last character that fits is lost instead.
  bool quoted = false;
  // The size test keeps a lone quote from counting as both ends of a pair. Defaults lose their
  // quotes as well as values from the file.
  if (value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0]) {
    quoted = true;
    value.erase(0, 1);
  }
  // Measured with the opening quote gone but the closing one still there, because the test for
  // removing it compares against this length.
  const std::size_t length = value.size();
  if (length > bufferChars - 1) value.resize(bufferChars - 1);
  // For "abc" in double quotes the length is 4. A buffer of 5 holds all of it and gives abc; a
  // buffer of 4 has room for abc and loses the c, giving ab; a buffer of 3 is cut to ab and loses
  // no more. The empty test matters for a pair of quotes with nothing between them and a buffer of
  // 1.
  if (quoted && bufferChars >= length && !value.empty()) value.pop_back();
  return value;
}

// Changes only the File in memory; when this returns true, the caller still has to serialize and
// write it. An empty section name matches the headerless section that Parse puts first, so such a
// key lands above the first header.
bool Store(File& file, const std::wstring& section, const std::wstring& key,
           const std::wstring& value) {
  const std::wstring sectionName = ArgumentName(section), keyName = ArgumentName(key);
  // The system drops leading blanks of the value it writes, and keeps the rest.
  std::wstring written = CutAtNul(value);
  std::size_t lead = 0;
  while (lead < written.size() && IsBlank(written[lead])) ++lead;
  written.erase(0, lead);
  Section* s = FindSection(file.sections, sectionName);
  if (!s) {
    file.sections.push_back(Section{sectionName, {}});
    // Taken after the push, since the pointer must refer to the section inside the vector.
    s = &file.sections.back();
  }
  for (Entry& e : s->entries)
    if (SameName(e.key, keyName)) {
      // The comparison is exact, unlike that of names. An entry without "=" differs even from an
      // empty value, so storing "" on it counts as a change and turns "key" into "key=".
      if (e.value == written) return false;
      e.value = written;
      return true;
    }
  s->entries.push_back(Entry{keyName, written});
  return true;
}

}  // namespace veltrane::headless::ini
