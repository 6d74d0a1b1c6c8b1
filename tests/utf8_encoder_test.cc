// UTF-16LE to UTF-8 with each implementation the processor runs, checked
// against a plain one built on ICU: character by character, a character
// that may compose ends the text with kNeedsGeneralPath, one that does not
// fit with 0, and the UTF-8 is ICU's with U+FFFD for lone surrogates.
#include "base/utf8_encoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "system/posix/compose_table_icu.h"
#include "utf8_reference.h"

namespace vorlex::testing {

// Lives in the namespace of Utf8Outcome so that argument-dependent lookup finds it when gtest
// prints a failed comparison.
std::ostream& operator<<(std::ostream& out, const Utf8Outcome& outcome) {
  out << outcome.result << " [";
  // Read as unsigned char, 0xC3 prints as c3; a signed char would be widened to ffffffc3.
  for (unsigned char byte : outcome.bytes) out << ' ' << std::hex << int{byte} << std::dec;
  return out << " ]";
}

}  // namespace vorlex::testing

namespace vorlex::utf8 {
namespace {

using testing::IcuMayCompose;
using testing::IcuUtf8;
using testing::ReferenceUtf8;
using Outcome = testing::Utf8Outcome;

// The text as UTF-16LE at an odd address and at an even one, into a buffer
// of exactly capacity bytes (so that AddressSanitizer sees any write past it).
Outcome Convert(Kernel kernel, const std::u16string& text, int capacity, bool odd,
            const ComposeTable& table) {
  // The spare byte leaves room to shift the text by one. At the odd address the text ends flush
  // with the buffer.
  std::vector<unsigned char> input(2 * text.size() + 1);
  unsigned char* at = input.data() + (odd ? 1 : 0);
  for (size_t i = 0; i < text.size(); ++i) {
    // Low byte first whatever the host's byte order: U+65E5 is stored as E5 65.
    at[2 * i] = static_cast<unsigned char>(text[i]);
    at[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
  }
  std::vector<char> out(static_cast<size_t>(capacity));
  const int result = EncodeWith(kernel, at, static_cast<int>(text.size()), out.data(), capacity,
                                table);
  // Bytes are taken only from a positive result, so what a conversion wrote before it gave up is
  // not compared. An empty text also gives 0, the same as one that does not fit.
  return {result, result > 0 ? std::string(out.data(), static_cast<size_t>(result)) : ""};
}

int Utf8Length(const std::u16string& text) {
  return static_cast<int>(IcuUtf8(text).size());
}

// Every implementation, odd and even addresses, with room for the worst
// case, exactly enough room and one byte short.
void ExpectAllAgree(const std::u16string& text, const std::string& label,
                    const ComposeTable& table = IcuComposeTable(),
                    const std::function<bool(char32_t)>& mayCompose = IcuMayCompose) {
  // A unit of the BMP takes at most three bytes, a lone surrogate becomes U+FFFD, also three, and
  // a pair takes four for its two units.
  const int worst = 3 * static_cast<int>(text.size());
  const int exact = Utf8Length(text);
  for (const int capacity : {worst, exact, exact - 1}) {
    // Only the empty text gets here with -1: its worst and exact sizes are both 0.
    if (capacity < 0) continue;
    // mayCompose must accept exactly the characters marked in table, or the reference and the
    // implementations answer different questions.
    const Outcome expected = ReferenceUtf8(text, capacity, mayCompose);
    for (const Kernel kernel : AvailableKernels()) {
      for (const bool odd : {false, true}) {
        // ASSERT leaves only this function: the first mismatch ends the checks of this text, and
        // the caller goes on to its next one.
        ASSERT_EQ(Convert(kernel, text, capacity, odd, table), expected)
            << label << ", " << KernelName(kernel) << ", capacity " << capacity
            << (odd ? ", odd address" : "");
      }
    }
  }
}

// Fills of one kind of character, each unit different.
const struct {
  const char* name;
  std::function<char16_t(int)> unit;
} kFills[] = {
    {"ASCII", [](int i) { return static_cast<char16_t>(u'!' + i % 90); }},
    {"two bytes", [](int i) { return static_cast<char16_t>(0x410 + i % 64); }},
    {"three bytes", [](int i) { return static_cast<char16_t>(0x4E00 + 37 * i); }},
    {"ASCII and two bytes", [](int i) { return static_cast<char16_t>(i % 3 ? u'a' + i % 26 : 0x3B1 + i % 20); }},
    {"all three lengths",
     [](int i) {
       // Holds both sides of each length boundary, 0x7F and 0x80, 0x7FF and 0x800. Nine units
       // share no factor with 8 or 16, so successive blocks of those sizes start at different
       // places in the cycle.
       const char16_t units[] = {u'x', 0xE9, 0x65E5, 0x7FF, 0x800, 0x80, 0x7F, 0xFFFF, 0x3042};
       return units[i % 9];
     }},
};

std::u16string Fill(int fill, int length) {
  std::u16string text;
  for (int i = 0; i < length; ++i) text += kFills[fill].unit(i);
  return text;
}

TEST(Utf8Encoder, EveryLengthOfEveryFill) {
  for (int fill = 0; fill < static_cast<int>(std::size(kFills)); ++fill) {
    // Lengths up to 40 leave every possible remainder after blocks of 8 or 16 units, so that tails
    // are converted as well as full blocks.
    for (int length = 0; length <= 40; ++length) {
      ExpectAllAgree(Fill(fill, length),
                     std::string(kFills[fill].name) + ", length " + std::to_string(length));
    }
  }
}

TEST(Utf8Encoder, EdgeCases) {
  const struct {
    const char* name;
    std::u16string text;
  } cases[] = {
      {"U+007F, U+0080", u"\u007f\u0080"},
      {"U+07FF, U+0800", u"\u07ff\u0800"},
      {"U+FFFF", std::u16string(20, 0xFFFF)},
      {"U+FFFD", u"\ufffd"},
      {"zero units", std::u16string(33, u'\0')},
      {"pair", u"\U0001F600"},
      {"pair beyond the BMP's last plane", u"\U0010FFFF"},
      {"lone lead at the end", std::u16string(u"abc") + char16_t{0xD800}},
      {"lone trail at the start", char16_t{0xDC00} + std::u16string(u"abc")},
      {"lone lead then ASCII", std::u16string{0xDBFF, u'a'}},
      {"two leads then a trail", std::u16string{0xD800, 0xD800, 0xDC00}},
      {"trail then lead", std::u16string{0xDC00, 0xD800}},
      {"lone lead alone", std::u16string{0xD83D}},
  };
  // For two leads then a trail, the first lead is alone and becomes EF BF BD, and the other two
  // units make U+10000, F0 90 80 80. That is 7 bytes, so the capacities tried are 9, 7 and 6.
  for (const auto& c : cases) ExpectAllAgree(c.text, c.name);
}

TEST(Utf8Encoder, SurrogatesAtEveryPosition) {
  const struct {
    const char* name;
    std::u16string units;
  } inserts[] = {
      {"pair", u"\U0001F600"},
      {"lone lead", std::u16string{0xD800}},
      {"lone trail", std::u16string{0xDFFF}},
  };
  for (const auto& insert : inserts) {
    for (int fill = 0; fill < static_cast<int>(std::size(kFills)); ++fill) {
      for (int at = 0; at <= 40; ++at) {
        std::u16string text = Fill(fill, 41);
        // The fills hold no surrogates, so a lone one stays lone wherever it lands. At position 40
        // only one unit is left to replace, and a pair makes the text 42 units long instead of
        // being cut.
        text.replace(static_cast<size_t>(at), insert.units.size(), insert.units);
        ExpectAllAgree(text, std::string(insert.name) + " at " + std::to_string(at) + " in " +
                                 kFills[fill].name);
        // The same text cut right after the insert, so that a lead has no unit after it to look
        // at.
        ExpectAllAgree(text.substr(0, static_cast<size_t>(at) + insert.units.size()),
                       std::string(insert.name) + " ending a text of " + kFills[fill].name);
      }
    }
  }
}

// Characters that may compose, at every position of two steps, in texts
// with room and without: which comes first decides the result.
TEST(Utf8Encoder, ComposingCharacterAtEveryPosition) {
  const struct {
    const char* name;
    std::u16string units;
  } composing[] = {
      {"combining acute", u"\u0301"},
      {"Greek ano teleia", u"\u0387"},
      {"kana voiced mark", u"\u3099"},
      {"Hangul vowel jamo", u"\u1161"},
      {"CJK compatibility ideograph", u"\uf900"},
      {"musical symbol beyond the BMP", u"\U0001D15E"},
  };
  for (const auto& mark : composing) {
    for (int fill = 0; fill < static_cast<int>(std::size(kFills)); ++fill) {
      for (int at = 0; at < 34; ++at) {
        std::u16string text = Fill(fill, 34);
        text.replace(static_cast<size_t>(at), mark.units.size(), mark.units);
        ExpectAllAgree(text, std::string(mark.name) + " at " + std::to_string(at) + " in " +
                                 kFills[fill].name);
        // Room for half the text: the mark comes before or after the end.
        const int half = Utf8Length(text.substr(0, 17));
        const Outcome expected = ReferenceUtf8(text, half);
        for (const Kernel kernel : AvailableKernels()) {
          ASSERT_EQ(Convert(kernel, text, half, false, IcuComposeTable()), expected)
              << mark.name << " at " << at << " in " << kFills[fill].name << ", "
              << KernelName(kernel) << ", room for half";
        }
      }
    }
  }
}

// Random text of each script, seeded, every implementation.
TEST(Utf8Encoder, RandomTextOfEveryScript) {
  const struct {
    const char* name;
    std::vector<std::pair<char16_t, char16_t>> ranges;
  } scripts[] = {
      {"English", {{u'a', u'z'}, {u' ', u' '}}},
      {"German and French", {{u'a', u'z'}, {0xC0, 0xFF}}},
      {"Latin with marks", {{u'a', u'z'}, {0x300, 0x36F}, {0x100, 0x17F}}},
      {"Greek", {{0x386, 0x3CE}, {0x1F00, 0x1FFF}, {u' ', u' '}}},
      {"Russian", {{0x410, 0x44F}, {0x400, 0x40F}, {u' ', u' '}}},
      {"Japanese", {{0x3041, 0x30FF}, {0x4E00, 0x9FFF}}},
      {"Chinese", {{0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0x3000, 0x303F}}},
      {"Korean", {{0xAC00, 0xD7A3}, {0x1100, 0x11FF}}},
      {"Arabic and Indic", {{0x600, 0x6FF}, {0x900, 0x9FF}, {0xB00, 0xBFF}}},
      {"surrogates", {{0xD800, 0xDFFF}, {u'a', u'c'}}},
      {"any unit", {{0x0000, 0xFFFF}}},
  };
  // The standard fixes what mt19937 yields for a seed, and plain remainders are used because the
  // library's distributions may differ between implementations. All scripts draw from this one
  // generator, so a script added in front changes the texts of those after it.
  std::mt19937 random(20240613);
  for (const auto& script : scripts) {
    for (int round = 0; round < 300; ++round) {
      const int length = static_cast<int>(random() % 80);
      std::u16string text;
      for (int i = 0; i < length; ++i) {
        // The range is drawn before the character, so the single space in English comes up about
        // every second time, as often as all letters together.
        const auto& range = script.ranges[random() % script.ranges.size()];
        // Both ends belong to the range. The sum is done in int, so the full range gives 0x10000
        // and does not wrap to 0.
        text += static_cast<char16_t>(range.first + random() % (range.second - range.first + 1));
      }
      ExpectAllAgree(text, std::string(script.name) + ", round " + std::to_string(round));
    }
  }
}

// A table that marks characters in more than eight rows of pages, so that
// the page screen has to share its bits between rows.
TEST(Utf8Encoder, ScreenOfATableWithManyRowsLetsEveryMarkedPageThrough) {
  ComposeTable table;
  std::vector<bool> marked(0x10000);
  for (uint32_t row = 0; row < 16; ++row) {
    // Row 2 gets U+2123 and U+2267. In row 15 the sum 0x1044 passes 12 bits, but its top bit is
    // already set in 0xF000, so the mark U+F044 stays in the row.
    for (uint32_t c : {row << 12 | 0x123u, row << 12 | (row * 0x111u + 0x45u)}) {
      // Row 13's second value is 0xDE22, a surrogate and no character, so that row has one mark.
      if ((c & 0xF800) == 0xD800) continue;
      // One bit per character, 32 to a word: U+2123 is bit 3 of word 0x109.
      table.bmp[c >> 5] |= uint32_t{1} << (c & 31);
      marked[c] = true;
    }
  }
  // Called when all marks are in and before the table is first used.
  PrepareComposeTable(table);
  // The bound comes first because marked has no entry beyond the BMP.
  const auto mayCompose = [&](char32_t c) { return c < 0x10000 && marked[c]; };
  for (uint32_t c = 0; c < 0x10000; ++c) {
    if (!marked[c]) continue;
    for (int at : {0, 7, 15, 16, 31}) {
      // 32 units of this fill end at '@' (0x40), short of the marked 'E' (0x45), so the character
      // put in is the only marked one.
      std::u16string text = Fill(0, 32);
      text[static_cast<size_t>(at)] = static_cast<char16_t>(c);
      ExpectAllAgree(text, "marked " + std::to_string(c) + " at " + std::to_string(at), table,
                     mayCompose);
    }
  }
  // Neighbours of marked characters still convert.
  ExpectAllAgree(u"\u0122\u0124\u1122\u1124", "neighbours", table, mayCompose);
}

TEST(Utf8Encoder, ListsTheScalarImplementationFirstAndDispatchesToTheLast) {
  const std::vector<Kernel> kernels = AvailableKernels();
  ASSERT_FALSE(kernels.empty());
  EXPECT_EQ(kernels.front(), Kernel::kScalar);
  EXPECT_EQ(BestKernel(), kernels.back());
  const std::u16string text = u"d\u00e9j\u00e0 vu \u65e5\u672c \U0001F600";
  std::string out(64, '\0');
  const std::string expected = IcuUtf8(text);
  // The length is in units, not bytes: 13 units become 21 bytes here. The string's own memory
  // serves as UTF-16LE, which holds on a little-endian host.
  ASSERT_EQ(Encode(reinterpret_cast<const unsigned char*>(text.data()),
                   static_cast<int>(text.size()), out.data(), 64, IcuComposeTable()),
            static_cast<int>(expected.size()));
  EXPECT_EQ(out.substr(0, expected.size()), expected);
}

}  // namespace
}  // namespace vorlex::utf8
