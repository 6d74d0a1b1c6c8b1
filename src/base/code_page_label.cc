#include "base/code_page_label.h"

#include <cctype>

namespace vorlex {
namespace {

// The code pages with a label of their own, read both ways so that a label
// always names the page it is given for. Two pages share EUC-JP and two
// EUC-KR; a name gives the one marked as named.
struct Labelled {
  unsigned codePage;
  std::string_view label;
  bool named;
};

constexpr Labelled kLabelled[] = {
    {65001, "UTF-8", true},        {20127, "US-ASCII", true},     {874, "windows-874", false},
    {932, "Shift_JIS", true},      {936, "GBK", true},            {949, "EUC-KR", true},
    {950, "Big5", true},           {20866, "KOI8-R", true},       {21866, "KOI8-U", true},
    {20932, "EUC-JP", false},      {51932, "EUC-JP", true},       {51949, "EUC-KR", false},
    {54936, "GB18030", true},      {28603, "ISO-8859-13", true},  {28605, "ISO-8859-15", true},
    // Known by name so that they are refused as not keeping ASCII, not as
    // unknown.
    {1200, "UTF-16LE", true},      {1201, "UTF-16BE", true},      {12000, "UTF-32LE", true},
    {12001, "UTF-32BE", true},     {65000, "UTF-7", true},
};

// ISO-8859-1 to -9, whose labels follow from their numbers.
constexpr unsigned kFirstIso8859 = 28591;
constexpr unsigned kLastIso8859 = 28599;

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

unsigned Number(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return 0;
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

}  // namespace

std::string CodePageLabel(unsigned codePage) {
  for (const Labelled& entry : kLabelled) {
    if (entry.codePage == codePage) return std::string(entry.label);
  }
  if (codePage >= kFirstIso8859 && codePage <= kLastIso8859) {
    return "ISO-8859-" + std::to_string(codePage - (kFirstIso8859 - 1));
  }
  return "windows-" + std::to_string(codePage);
}

unsigned CodePageNamed(std::string_view name) {
  if (const unsigned number = Number(name); number != 0) return number;
  for (std::string_view prefix : {"cp", "windows-", "ibm"}) {
    if (name.size() > prefix.size() && SameLetters(name.substr(0, prefix.size()), prefix)) {
      if (const unsigned number = Number(name.substr(prefix.size())); number != 0) return number;
    }
  }
  if (SameLetters(name, "utf8")) return 65001;
  for (const Labelled& entry : kLabelled) {
    if (entry.named && SameLetters(name, entry.label)) return entry.codePage;
  }
  for (unsigned codePage = kFirstIso8859; codePage <= kLastIso8859; ++codePage) {
    if (SameLetters(name, CodePageLabel(codePage))) return codePage;
  }
  return 0;
}

}  // namespace vorlex
