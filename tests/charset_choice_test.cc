// Which character sets a run with options accepts, chosen with -e or as the
// locale's, in memory: those that write ASCII as itself, one byte each. The
// classic form converts to the locale's set as before, whatever it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/option_run.h"
#include "console/usage_texts.h"
#include "example_package.h"
#include "memory_run.h"

namespace vorlex::testing {
namespace {

const std::string kHint = "Try 'vorlex --help' for more information.\n";

struct CharsetCase {
  const char* name;  // as iconv knows it
  bool keepsAscii;
};

constexpr CharsetCase kCharsets[] = {
    {"UTF-8", true},       {"windows-1251", true}, {"ISO-8859-5", true}, {"KOI8-R", true},
    {"SHIFT_JIS", true},   {"GB18030", true},      {"EUC-JP", true},
    {"UTF-16", false},     {"UTF-16LE", false},    {"UTF-16BE", false},  {"UTF-32", false},
    {"UTF-32LE", false},   {"UTF-7", false},       {"UCS-2", false},     {"IBM037", false},
    {"IBM1047", false},
    // ASCII as itself, but escape and shift bytes around other letters.
    {"ISO-2022-JP", false}, {"ISO-2022-JP-2", false}, {"ISO-2022-JP-3", false},
    {"ISO-2022-CN", false}, {"ISO-2022-CN-EXT", false}, {"ISO-2022-KR", false},
    // One byte a character, 0x80 to 0x9F controls or letters.
    {"ISO-8859-1", true}, {"CP1252", true}, {"CP437", true}, {"VISCII", true},
};

TEST(CharsetChoice, ConverterTellsWhetherASetKeepsAscii) {
  for (const CharsetCase& c : kCharsets) {
    MemoryPlatform platform;
    platform.SetCharset(c.name);
    EXPECT_EQ(platform.LocaleConverter()->KeepsAscii(), c.keepsAscii) << c.name;
  }
}

TEST(CharsetChoice, RefusesASetThatDoesNotKeepAsciiBeforeReadingAnything) {
  const Bytes package = MakeExamplePackage().built.bytes;
  for (const CharsetCase& c : kCharsets) {
    SCOPED_TRACE(c.name);
    for (const bool chosen : {true, false}) {
      MemoryPlatform platform;
      platform.AddFile("w.dic", package);
      std::vector<std::string> arguments = {"-p", "words", "w.dic"};
      if (chosen) {
        arguments.insert(arguments.begin(), {"-e", c.name});
      } else {
        platform.SetCharset(c.name);
      }
      const int status = RunInMemory(platform, arguments);
      if (c.keepsAscii) {
        EXPECT_EQ(status, 0) << platform.ErrorOutput();
        continue;
      }
      EXPECT_EQ(status, 2);
      EXPECT_EQ(platform.Output(), "");
      EXPECT_TRUE(platform.ReadOffsets("/w.dic").empty());
      const std::string set = chosen ? std::string(kCharsetError) + " '" + c.name + "'"
                                     : std::string(kLocaleCharsetError) + " '" +
                                           platform.LocaleConverter()->XmlCharsetName() + "'";
      EXPECT_EQ(platform.ErrorOutput(),
                "vorlex: " + set + kNotAsciiReason +
                    (chosen ? kAsciiCharsetAdvice : kLocaleAsciiCharsetAdvice) + "\n" + kHint);
    }
  }
}

TEST(CharsetChoice, TheClassicFormStillConvertsToTheLocalesSet) {
  const ExamplePackage example = MakeExamplePackage();
  MemoryPlatform platform;
  platform.SetCharset("UTF-16LE");
  platform.AddFile("w.dic", example.built.bytes);
  EXPECT_EQ(RunInMemory(platform, {"w.dic"}), 0) << platform.Output();
  EXPECT_EQ(platform.ErrorOutput(), "");
  const Bytes mot = Utf16Le(u"mot ");
  EXPECT_TRUE(platform.FileBytes("/w/w.da3").size() > mot.size() &&
              std::equal(mot.begin(), mot.end(), platform.FileBytes("/w/w.da3").begin()));
}

}  // namespace
}  // namespace vorlex::testing
