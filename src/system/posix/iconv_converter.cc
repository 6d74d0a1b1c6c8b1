#include "system/posix/iconv_converter.h"

#include "system/posix/iconv_code_points.h"
#include "system/posix/compose_table_icu.h"
#include "base/utf8_encoder.h"

#include <langinfo.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

namespace vorlex {
namespace {

// What count characters become from the initial state, shift back
// included: the byte count, or -1 when the set has no mapping for one.
int ConvertCharacters(iconv_t cd, const char32_t* text, size_t count, char* out,
                      size_t capacity) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = reinterpret_cast<char*>(const_cast<char32_t*>(text));
  size_t inLeft = count * sizeof(char32_t);
  char* next = out;
  size_t left = capacity;
  if (iconv(cd, &in, &inLeft, &next, &left) == static_cast<size_t>(-1) ||
      iconv(cd, nullptr, nullptr, &next, &left) == static_cast<size_t>(-1)) {
    return -1;
  }
  return static_cast<int>(next - out);
}

int ConvertOne(iconv_t cd, char32_t c, char* out, size_t capacity) {
  return ConvertCharacters(cd, &c, 1, out, capacity);
}

// The characters bytes stand for, or -1 when they do not read back.
int ReadBack(iconv_t reader, const char* bytes, int count, char32_t* out, int capacity) {
  if (reader == reinterpret_cast<iconv_t>(-1)) return -1;
  iconv(reader, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes);
  size_t inLeft = static_cast<size_t>(count);
  char* next = reinterpret_cast<char*>(out);
  size_t left = static_cast<size_t>(capacity) * sizeof(char32_t);
  if (iconv(reader, &in, &inLeft, &next, &left) == static_cast<size_t>(-1) ||
      iconv(reader, nullptr, nullptr, &next, &left) == static_cast<size_t>(-1)) {
    return -1;
  }
  return static_cast<int>((next - reinterpret_cast<char*>(out)) / sizeof(char32_t));
}

}  // namespace

struct IconvConverter::Facts {
  // Which characters of the BMP the set has, one bit each.
  uint64_t has[1024] = {};
  uint32_t maxBytesPerUnit = 1;
  // C0 and DEL bytes that the set gives to other characters (TCVN puts
  // capital letters there): written, they would read as controls.
  bool lentControl[0x80] = {};
  // Whether each character is written alike wherever it stands.
  bool stateless = true;
  // Whether "\n" and the printable ASCII characters are written as
  // themselves, one byte each, and no other printable character with a C0
  // byte (the escape and shift bytes of the ISO-2022 sets).
  bool keepsAscii = true;
};

namespace {

constexpr int kMaxCharBytes = 32;  // escape sequences of stateful sets included

// Whether the bytes iconv gives for c keep controls to controls: none of
// the set's lent control bytes, and nothing that reads back as a control
// other than c itself (a vendor table may put an arrow on ESC).
bool KeepsControls(const IconvConverter::Facts& facts, iconv_t reader, char32_t c,
                   const char* bytes, int count) {
  bool suspect = false;
  bool c0 = false;
  for (int i = 0; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80 && facts.lentControl[byte]) return false;
    suspect |= IsControlCodePoint(byte);
    c0 |= byte < 0x20 || byte == 0x7F;
  }
  if (!suspect) return true;
  char32_t read[kMaxCharBytes];
  const int length = ReadBack(reader, bytes, count, read, kMaxCharBytes);
  if (length < 0) return !c0 || (count == 1 && static_cast<unsigned char>(bytes[0]) == c);
  return std::all_of(read, read + length, [c](char32_t r) { return !IsControlCodePoint(r) || r == c; });
}

bool IsUtf8Name(const std::string& name) {
  std::string plain;
  for (const char ch : name) {
    if (ch != '-' && ch != '_') plain += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  }
  return plain == "UTF8";
}

// Whether two characters, written together, give the bytes each gives
// alone. Sets with shift states (ISO-2022-JP, UTF-7, EBCDIC with SO and SI)
// write a character differently after another, and some mark the start of
// every text (a byte-order mark, ISO-2022-KR's announcement); a few
// characters of the scripts such sets serve show it.
bool WritesCharactersAlike(iconv_t probe, const IconvConverter::Facts& facts) {
  constexpr char32_t kProbes[] = {U'a',    U'\u00A4', U'\u00E9', U'\u0439', U'\u05D0',
                                  U'\u0E01', U'\u3042', U'\u65E5', U'\uAC00'};
  auto has = [&facts](char32_t c) { return (facts.has[c >> 6] >> (c & 63) & 1) != 0; };
  char alone[2 * kMaxCharBytes];
  char together[2 * kMaxCharBytes];
  for (const char32_t first : kProbes) {
    if (!has(first)) continue;
    const int a = ConvertOne(probe, first, alone, kMaxCharBytes);
    if (a < 0) return false;
    for (const char32_t second : kProbes) {
      if (!has(second)) continue;
      const int b = ConvertOne(probe, second, alone + a, kMaxCharBytes);
      const char32_t pair[] = {first, second};
      const int ab = ConvertCharacters(probe, pair, 2, together, sizeof together);
      if (b < 0 || ab != a + b || std::memcmp(alone, together, static_cast<size_t>(ab)) != 0) {
        return false;
      }
    }
  }
  return true;
}

// Converts the printable ASCII characters after "\n" in one text, so that a
// byte-order mark, a shift into another state or an escape such as UTF-7's
// "+-" shows as well as a set with bytes of its own (EBCDIC, UTF-16).
bool WritesAsciiAsItself(iconv_t probe) {
  char32_t text[1 + 0x7F - ' '];
  char expected[std::size(text)];
  text[0] = U'\n';
  for (char32_t c = ' '; c < 0x7F; ++c) text[1 + c - ' '] = c;
  for (size_t i = 0; i < std::size(text); ++i) expected[i] = static_cast<char>(text[i]);
  char bytes[4 * std::size(text) + kMaxCharBytes];
  return ConvertCharacters(probe, text, std::size(text), bytes, sizeof bytes) ==
             static_cast<int>(std::size(text)) &&
         std::memcmp(bytes, expected, sizeof expected) == 0;
}

// Learns the whole BMP once, one character at a time (a few milliseconds
// for most sets): the bound on bytes per unit needs every character.
std::shared_ptr<const IconvConverter::Facts> Learn(iconv_t probe, iconv_t reader, bool utf8) {
  auto facts = std::make_shared<IconvConverter::Facts>();
  if (utf8) {
    std::fill(std::begin(facts->has), std::end(facts->has), ~uint64_t{0});
    std::fill(facts->has + (0xD800 >> 6), facts->has + (0xE000 >> 6), uint64_t{0});
    facts->maxBytesPerUnit = 3;
    return facts;
  }
  for (char32_t byte = 0; byte < 0x80; ++byte) {
    if (!IsControlCodePoint(byte)) continue;
    const char single = static_cast<char>(byte);
    char32_t read[2];
    facts->lentControl[byte] = ReadBack(reader, &single, 1, read, 2) == 1 && read[0] != byte;
  }
  char bytes[kMaxCharBytes];
  bool shifts = false;
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    if (c == 0xD800) c = 0xE000;
    const int count = ConvertOne(probe, c, bytes, sizeof bytes);
    if (count <= 0 || !KeepsControls(*facts, reader, c, bytes, count)) continue;
    facts->has[c >> 6] |= uint64_t{1} << (c & 63);
    facts->maxBytesPerUnit = std::max(facts->maxBytesPerUnit, static_cast<uint32_t>(count));
    shifts |= !IsControlCodePoint(c) && std::any_of(bytes, bytes + count, [](char byte) {
      return static_cast<unsigned char>(byte) < 0x20;
    });
  }
  facts->stateless = WritesCharactersAlike(probe, *facts);
  facts->keepsAscii = WritesAsciiAsItself(probe) && !shifts;
  return facts;
}

// Each set is learnt once per process, however many converters use it.
std::shared_ptr<const IconvConverter::Facts> FactsFor(const std::string& name, iconv_t probe,
                                                    iconv_t reader, bool utf8) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const IconvConverter::Facts>> learnt;
  const std::lock_guard lock(mutex);
  std::shared_ptr<const IconvConverter::Facts>& facts = learnt[name];
  if (!facts) facts = Learn(probe, reader, utf8);
  return facts;
}

}  // namespace

IconvConverter::IconvConverter(const std::string& charsetName) : mayCompose_(IcuComposeTable()) {
  // "" is the locale's set to iconv; options after "//" change what it does
  // with characters the set lacks.
  if (charsetName.empty() || charsetName.find('/') != std::string::npos) return;
  UErrorCode error = U_ZERO_ERROR;
  compose_ = unorm2_getNFCInstance(&error);
  decompose_ = unorm2_getNFKDInstance(&error);
  if (U_FAILURE(error)) return;
  iconv_t converter = iconv_open(charsetName.c_str(), kIconvCodePoints);
  if (converter == Closed()) return;
  probe_ = iconv_open(charsetName.c_str(), kIconvCodePoints);
  reader_ = iconv_open(kIconvCodePoints, charsetName.c_str());  // may fail: the check is then by byte
  isUtf8_ = IsUtf8Name(charsetName);
  if (probe_ != Closed()) facts_ = FactsFor(charsetName, probe_, reader_, isUtf8_);
  if (facts_ == nullptr || !Has('?')) {
    iconv_close(converter);
    return;
  }
  converter_ = converter;
  replacement_ = Has(0xFFFD) ? 0xFFFD : '?';
}

IconvConverter::~IconvConverter() {
  for (iconv_t cd : {converter_, probe_, reader_}) {
    if (cd != Closed()) iconv_close(cd);
  }
}

uint32_t IconvConverter::MaxBytesPerUnit() const {
  return facts_ != nullptr ? facts_->maxBytesPerUnit : 1;
}

bool IconvConverter::ConvertsInPieces() const { return facts_ != nullptr && facts_->stateless; }

bool IconvConverter::KeepsAscii() const { return facts_ != nullptr && facts_->keepsAscii; }

bool IconvConverter::Has(int32_t codePoint) {
  if (codePoint <= 0xFFFF) return (facts_->has[codePoint >> 6] >> (codePoint & 63) & 1) != 0;
  if (isUtf8_) return true;
  // Outside the BMP (rare) each time: such a character takes two units, so
  // it may take twice the bytes of one.
  char bytes[kMaxCharBytes];
  const auto c = static_cast<char32_t>(codePoint);
  const int count = ConvertOne(probe_, c, bytes, sizeof bytes);
  return count > 0 && static_cast<uint32_t>(count) <= 2 * facts_->maxBytesPerUnit &&
         KeepsControls(*facts_, reader_, c, bytes, count);
}

int32_t IconvConverter::SubstituteCodePoint(int32_t codePoint) {
  if (U_IS_SURROGATE(codePoint)) return replacement_;
  // glibc drops some invisible characters (tags) without a trace.
  if (u_hasBinaryProperty(codePoint, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
    char bytes[kMaxCharBytes];
    if (ConvertOne(probe_, static_cast<char32_t>(codePoint), bytes, sizeof bytes) == 0) {
      return '?';
    }
  }
  // A close letter: the first character of the compatibility decomposition,
  // as A for U+0100 or e for U+1EBD.
  UChar decomposition[8];
  UErrorCode error = U_ZERO_ERROR;
  const int32_t length =
      unorm2_getDecomposition(decompose_, codePoint, decomposition, 8, &error);
  if (U_SUCCESS(error) && length > 0) {
    UChar32 base;
    int32_t at = 0;
    U16_NEXT(decomposition, at, length, base);
    if (base != codePoint && Has(base)) return base;
  }
  return '?';
}

std::string IconvConverter::SubstituteFor(int32_t codePoint) {
  if (!ok()) return "?";
  char bytes[kMaxCharBytes];
  const int count = ConvertOne(probe_, static_cast<char32_t>(SubstituteCodePoint(codePoint)),
                               bytes, sizeof bytes);
  return count > 0 ? std::string(bytes, static_cast<size_t>(count)) : "?";
}

size_t IconvConverter::PrepareText(const unsigned char* bytes, int unitCount) {
  text_.resize(static_cast<size_t>(unitCount));
  size_t kept = 0;
  size_t substituted = 0;
  auto unit = [bytes](int i) { return static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); };
  for (int i = 0; i < unitCount;) {
    int32_t current = unit(i++);
    if (U16_IS_SURROGATE(current)) {
      if (U16_IS_LEAD(current) && i < unitCount && U16_IS_TRAIL(unit(i))) {
        current = U16_GET_SUPPLEMENTARY(current, unit(i++));
      } else {
        text_[kept++] = static_cast<char32_t>(replacement_);
        continue;
      }
    }
    // A mark that composes with what precedes it is never "yes" to the NFC
    // quick check: the bit test spares most units the property lookup.
    while (i < unitCount && utf8::BmpMayCompose(mayCompose_, unit(i)) &&
           u_charType(unit(i)) == U_NON_SPACING_MARK) {
      const UChar32 composite = unorm2_composePair(compose_, current, unit(i));
      if (composite < 0 || composite > 0xFFFF || !Has(composite)) break;
      current = composite;
      ++i;
    }
    if (Has(current)) {
      text_[kept++] = static_cast<char32_t>(current);
    } else {
      text_[kept++] = static_cast<char32_t>(SubstituteCodePoint(current));
      ++substituted;
    }
  }
  text_.resize(kept);
  return substituted;
}

int IconvConverter::ConvertGeneral(const unsigned char* bytes, int unitCount, char* out,
                                 int capacity, size_t& replaced) {
  replaced = PrepareText(bytes, unitCount);
  // The whole text in one call; each text starts and ends in the initial
  // shift state, and characters a set holds back are written at the end.
  iconv(converter_, nullptr, nullptr, nullptr, nullptr);
  char* in = reinterpret_cast<char*>(text_.data());
  size_t inLeft = text_.size() * sizeof(char32_t);
  char* next = out;
  size_t left = static_cast<size_t>(capacity);
  while (inLeft > 0) {
    if (iconv(converter_, &in, &inLeft, &next, &left) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ) return 0;  // E2BIG: it does not fit
    // A character the set has alone but not after what precedes it.
    char32_t skipped;
    std::memcpy(&skipped, in, sizeof skipped);
    for (char32_t substitute : {static_cast<char32_t>(SubstituteCodePoint(static_cast<int32_t>(skipped))),
                                U'?'}) {
      char* from = reinterpret_cast<char*>(&substitute);
      size_t fromLeft = sizeof substitute;
      if (iconv(converter_, &from, &fromLeft, &next, &left) != static_cast<size_t>(-1)) break;
      if (errno != EILSEQ || substitute == U'?') return 0;
    }
    in += sizeof skipped;
    inLeft -= sizeof skipped;
    ++replaced;
  }
  if (iconv(converter_, nullptr, nullptr, &next, &left) == static_cast<size_t>(-1)) return 0;
  return static_cast<int>(next - out);
}

std::string LocaleCharsetName() {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || *codeset == '\0' ||
      std::strcmp(codeset, "ANSI_X3.4-1968") == 0) {
    return "UTF-8";
  }
  return codeset;
}

}  // namespace vorlex
