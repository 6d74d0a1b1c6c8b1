// Characters that nothing before them composes with.
#pragma once

namespace vorlex {

// Whether a character never composes with what precedes it, and
// composition leaves it as it is: letters, digits and punctuation of Latin
// (markup among them), Greek, Cyrillic, kana, CJK and Hangul. Text cut
// before one converts piece by piece in a set that converts in pieces, and
// text made of them alone needs no composition at all. Marks begin at
// U+0300; the spacing modifiers from U+02B0 on are left out too, since some
// sets pair them (tone letters in EUC-JISX0213). Greek from U+0386 leaves
// out the ano teleia, which normalises to another character, and kana its
// voicing marks.
constexpr bool StartsAfresh(char16_t unit) {
  return unit < 0x02B0 || (unit >= 0x0386 && unit <= 0x0482 && unit != 0x0387) ||
         (unit >= 0x3041 && unit <= 0x3096) || (unit >= 0x30A1 && unit <= 0x30FA) ||
         (unit >= 0x3400 && unit <= 0x9FFF) || (unit >= 0xAC00 && unit <= 0xD7A3);
}

}  // namespace vorlex
