#include "system/posix/terminal_characters.h"

#include <iconv.h>
#include <unicode/uchar.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "system/posix/iconv_code_points.h"

namespace vorlex {
namespace {

bool IsUtf8(const std::string& charset) {
  std::string plain;
  for (const char ch : charset) {
    if (ch != '-' && ch != '_') plain += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  }
  return plain == "UTF8";
}

// Closes the descriptor however the split ends.
class Decoder {
 public:
  explicit Decoder(const std::string& charset)
      : cd_(iconv_open(kIconvCodePoints, charset.c_str())) {}
  ~Decoder() {
    if (ok()) iconv_close(cd_);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Whether the printable ASCII characters and "\n" read as themselves, one
// byte each: a terminal is never in a set that does otherwise (UTF-16,
// EBCDIC), and the program's own words are ASCII.
bool ReadsAsciiAsItself(iconv_t cd) {
  char text[1 + 0x7F - ' '];
  text[0] = '\n';
  for (char c = ' '; c < 0x7F; ++c) text[1 + c - ' '] = c;
  char32_t read[std::size(text) + 1] = {};
  char* in = text;
  size_t inLeft = sizeof text;
  char* out = reinterpret_cast<char*>(read);
  size_t outLeft = sizeof read;
  if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) ||
      outLeft != sizeof read[0]) {
    return false;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  for (size_t i = 0; i < std::size(text); ++i) {
    if (read[i] != static_cast<char32_t>(text[i])) return false;
  }
  return true;
}

}  // namespace

uint32_t CellsOf(char32_t c) {
  const auto code = static_cast<UChar32>(c);
  const int32_t width = u_getIntPropertyValue(code, UCHAR_EAST_ASIAN_WIDTH);
  if (width == U_EA_WIDE || width == U_EA_FULLWIDTH) return 2;
  if ((U_GET_GC_MASK(code) & (U_GC_MN_MASK | U_GC_ME_MASK)) != 0 ||
      u_hasBinaryProperty(code, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
    return 0;
  }
  return 1;
}

std::vector<TerminalCharacter> SplitForTerminal(std::string_view text,
                                                const std::string& charset) {
  Decoder decoder(charset);
  const bool usable = decoder.ok() && ReadsAsciiAsItself(decoder.get());
  const bool utf8 = !usable || IsUtf8(charset);
  Decoder fallback(usable ? std::string() : std::string("UTF-8"));
  const iconv_t cd = usable ? decoder.get() : fallback.get();
  std::vector<TerminalCharacter> characters;
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  while (inLeft > 0) {
    // Room for one character only, so that iconv stops after it and tells
    // where it ends; two where the set makes a pair of one (JIS X 0213).
    char32_t read[2] = {};
    const char* start = in;
    size_t done = 0, outLeft = 0, room = 0;
    for (const size_t size : {sizeof read[0], sizeof read}) {
      char* out = reinterpret_cast<char*>(read);
      room = outLeft = size;
      done = iconv(cd, &in, &inLeft, &out, &outLeft);
      if (in != start || done != static_cast<size_t>(-1) || errno != E2BIG) break;
    }
    if (in != start) {
      TerminalCharacter character{.bytes = static_cast<uint32_t>(in - start), .cells = 0};
      const size_t count = (room - outLeft) / sizeof read[0];
      // A shift sequence alone writes nothing: it must not reach the
      // terminal either.
      character.control = count == 0;
      for (size_t k = 0; k < count && k < 2; ++k) {
        character.control |= IsControlCodePoint(read[k]);
        character.cells += CellsOf(read[k]);
      }
      if (character.control) character.cells = 1;
      characters.push_back(character);
      continue;
    }
    // A byte that does not decode, or a character cut off at the end.
    const auto byte = static_cast<unsigned char>(*in);
    characters.push_back({.bytes = 1, .cells = 1,
                          .control = byte < 0x20 || byte == 0x7F ||
                                     (!utf8 && byte >= 0x80 && byte <= 0x9F)});
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return characters;
}

}  // namespace vorlex
