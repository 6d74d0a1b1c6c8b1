// Conversion to a code page with WideCharToMultiByte.
#include "system/win32/win32_text_converter.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <iterator>

#include "base/code_page_label.h"
#include "base/starts_afresh.h"
#include "base/utf16_units.h"

namespace vorlex {
namespace {

// Code pages such as UTF-8 take no flags: composition is left out there.
bool AcceptsFlags(UINT page) {
  return page != CP_UTF8 && page != CP_UTF7 && page != 54936 && page != 50220 &&
         page != 50221 && page != 50222 && page != 50225 && page != 50227 &&
         page != 50229 && page != 52936 && !(page >= 57002 && page <= 57011) &&
         page != 42;
}

// StartsAfresh, one bit a UTF-16 unit: the test is on every unit of every
// text.
constexpr auto kAfreshUnits = [] {
  std::array<uint64_t, 0x10000 / 64> bits{};
  for (uint32_t unit = 0; unit < 0x10000; ++unit) {
    if (StartsAfresh(static_cast<char16_t>(unit))) bits[unit / 64] |= uint64_t{1} << (unit % 64);
  }
  return bits;
}();

// A text of such characters alone converts the same without the
// composition check, which makes wine's conversion about ten times slower.
bool MayCompose(const wchar_t* units, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t unit = static_cast<uint16_t>(units[i]);
    if (((kAfreshUnits[unit / 64] >> (unit % 64)) & 1) == 0) return true;
  }
  return false;
}

// How many characters a conversion without best fits found missing: the
// default characters ("?" in every page that takes the flags) it wrote,
// less those the text held itself and its lone surrogates, which are not
// counted. "?" is never the second byte of a double-byte character.
size_t MissingCharacters(const wchar_t* units, size_t count, const char* bytes, size_t length) {
  auto defaults = static_cast<ptrdiff_t>(std::count(bytes, bytes + length, '?'));
  for (size_t i = 0; i < count; ++i) {
    const auto unit = static_cast<char16_t>(units[i]);
    if (IsLeadSurrogate(unit) && i + 1 < count &&
        IsTrailSurrogate(static_cast<char16_t>(units[i + 1]))) {
      ++i;
    } else if (unit == u'?' || IsLeadSurrogate(unit) || IsTrailSurrogate(unit)) {
      --defaults;
    }
  }
  return defaults > 0 ? static_cast<size_t>(defaults) : 0;
}

// Pages that write a character differently after another (shift states)
// or mark the start of each text: ISO-2022 (50220 to 50229), EBCDIC with
// double-byte shifts (50930 to 50939), HZ, ISCII and UTF-7.
bool KeepsState(UINT page) {
  return (page >= 50220 && page <= 50229) || (page >= 50930 && page <= 50939) ||
         page == 52936 || (page >= 57002 && page <= 57011) || page == CP_UTF7;
}

// The UTF-16 and UTF-32 pages, which WideCharToMultiByte does not write:
// named, they are known but refused as not keeping ASCII.
bool IsWidePage(UINT page) {
  return page == 1200 || page == 1201 || page == 12000 || page == 12001;
}

// "\n" and the printable ASCII characters, converted in one text, come out
// as themselves, one byte each; UTF-7 escapes "+" and EBCDIC pages have
// bytes of their own.
bool WritesAsciiAsItself(UINT page) {
  if (IsWidePage(page)) return false;
  wchar_t text[1 + 0x7F - ' '];
  char expected[std::size(text)];
  text[0] = L'\n';
  for (wchar_t c = L' '; c < 0x7F; ++c) text[1 + c - L' '] = c;
  for (size_t i = 0; i < std::size(text); ++i) expected[i] = static_cast<char>(text[i]);
  char bytes[8 * std::size(text)];
  const int length = ::WideCharToMultiByte(page, 0, text, static_cast<int>(std::size(text)),
                                           bytes, static_cast<int>(sizeof bytes), nullptr, nullptr);
  return length == static_cast<int>(std::size(text)) &&
         std::memcmp(bytes, expected, sizeof expected) == 0;
}

// Whether letters of the scripts such pages serve come out with a C0 byte:
// the escapes and shifts of ISO-2022 (50220 to 50229), which a console
// would obey.
bool ShiftsForLetters(UINT page) {
  static constexpr wchar_t kLetters[] = L"\u00E9\u0439\u3042\u65E5\u4E2D\uAC00";
  char bytes[256];
  const int length = ::WideCharToMultiByte(page, 0, kLetters, static_cast<int>(std::size(kLetters) - 1),
                                           bytes, static_cast<int>(sizeof bytes), nullptr, nullptr);
  for (int i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(bytes[i]) < 0x20) return true;
  }
  return false;
}

}  // namespace

bool Win32TextConverter::Knows(UINT page) { return ::IsValidCodePage(page) || IsWidePage(page); }

Status Win32TextConverter::ConvertText(const void* utf16le, size_t unitCount, char* out,
                                       size_t capacity, size_t& written, size_t& replaced) {
  written = 0;
  replaced = 0;
  // A capacity of 0 would ask for the length instead of converting.
  if (unitCount == 0 || capacity == 0) return Status::Failure(ERROR_INVALID_PARAMETER);
  if (unitCount > INT_MAX) return Status::Failure(ERROR_INSUFFICIENT_BUFFER);
  // The text may start at an odd address inside a record.
  const auto* units = static_cast<const wchar_t*>(utf16le);
  if (reinterpret_cast<uintptr_t>(utf16le) % alignof(wchar_t) != 0) {
    aligned_.resize(unitCount);
    std::memcpy(aligned_.data(), utf16le, 2 * unitCount);
    units = aligned_.data();
  }
  const bool flagged = AcceptsFlags(page_);
  const DWORD flags = flagged && MayCompose(units, unitCount) ? WC_COMPOSITECHECK : 0;
  const int room = static_cast<int>(capacity < INT_MAX ? capacity : INT_MAX);
  // Without best fits first: where nothing was missing, those are the
  // bytes; otherwise each missing character is a default one there, to
  // be counted, and the text is converted again with best fits.
  BOOL missing = FALSE;
  int length = ::WideCharToMultiByte(page_, flagged ? flags | WC_NO_BEST_FIT_CHARS : flags,
                                     units, static_cast<int>(unitCount), out, room, nullptr,
                                     flagged ? &missing : nullptr);
  if (length != 0 && missing) {
    replaced = MissingCharacters(units, unitCount, out, static_cast<size_t>(length));
    length = ::WideCharToMultiByte(page_, flags, units, static_cast<int>(unitCount), out, room,
                                   nullptr, nullptr);
  }
  if (length == 0) return Status::Failure(::GetLastError());
  written = static_cast<size_t>(length);
  return Status::Ok();
}

uint32_t Win32TextConverter::MaxBytesPerUnit() {
  CPINFO info;
  return ::GetCPInfo(page_, &info) ? info.MaxCharSize : 4;
}

bool Win32TextConverter::ConvertsInPieces() { return !KeepsState(page_); }

std::string Win32TextConverter::XmlCharsetName() { return CodePageLabel(page_); }

bool Win32TextConverter::KeepsAscii() {
  return WritesAsciiAsItself(page_) && !ShiftsForLetters(page_);
}

}  // namespace vorlex
