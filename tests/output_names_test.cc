// Output directory names and the names of the files inside them.
#include "engine/output_names.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlex {
namespace {

TEST(OutputNames, NameTheDirectoryAndItsFiles) {
  struct Case {
    const char* argument;
    bool fromPackage;  // the package alone; otherwise the argument is the directory
    std::string directory;  // at the first dot, or the directory given
    std::string xml;  // within the directory; the parts are named alike
    std::string lastDot = {};  // the package's directory less its last extension, when it differs
  };
  const Case cases[] = {
      {"words.dic", true, "words", "words.xml"},
      {"words", true, "words.out", "words.out.xml"},
      {"words.tar.dic", true, "words", "words.xml", "words.tar"},
      {"en-ru.v1.dic", true, "en-ru", "en-ru.xml", "en-ru.v1"},
      {"Oxford.Eng-Rus.2019.DIC", true, "Oxford", "Oxford.xml", "Oxford.Eng-Rus.2019"},
      {"words.", true, "words", "words.xml"},
      {"sub/words.dic", true, "sub/words", "words.xml"},
      {"./words.dic", true, "./words", "words.xml"},
      {"my.dicts/words.dic", true, "my.dicts/words", "words.xml"},
      {"my.dicts/words", true, "my.dicts/words.out", "words.out.xml"},
      {"../words.dic", true, "../words", "words.xml"},
      {"../words", true, "../words.out", "words.out.xml"},
      {"/abs/path/w.dic", true, "/abs/path/w", "w.xml"},
      // A leading dot belongs to the name.
      {".words.dic", true, ".words", ".words.xml"},
      {".words.v2.dic", true, ".words", ".words.xml", ".words.v2"},
      {"sub/.words", true, "sub/.words.out", ".words.out.xml"},
      {"a.b/.words", true, "a.b/.words.out", ".words.out.xml"},
      {"out.dir", false, "out.dir", "out.dir.xml"},
      {"out/", false, "out", "out.xml"},
      {"a/b//", false, "a/b", "b.xml"},
      {"/tmp/x", false, "/tmp/x", "x.xml"},
      {"my dir", false, "my dir", "my dir.xml"},
  };
  const auto expect = [](const std::optional<OutputNames>& names, const std::string& directory,
                         const std::string& xml) {
    ASSERT_TRUE(names);
    EXPECT_EQ(names->directory(), directory);
    EXPECT_EQ(names->Xml(), xml);
    const std::string base = xml.substr(0, xml.size() - 4);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(names->Part(k), base + ".da" + std::to_string(k));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    if (!c.fromPackage) {
      expect(OutputNames::FromDirectory(c.argument), c.directory, c.xml);
      continue;
    }
    expect(OutputNames::FromPackage(c.argument, StemEnd::kFirstDot), c.directory, c.xml);
    const std::string lastDot = c.lastDot.empty() ? c.directory : c.lastDot;
    const size_t slash = lastDot.rfind('/');
    const std::string stem = slash == std::string::npos ? lastDot : lastDot.substr(slash + 1);
    expect(OutputNames::FromPackage(c.argument, StemEnd::kLastDot), lastDot, stem + ".xml");
    expect(OutputNames::Inside("o", c.argument, StemEnd::kLastDot), "o/" + stem, stem + ".xml");
  }
}

TEST(OutputNames, RefuseADirectoryThatCannotHoldItsSuffix) {
  // 251 characters and ".xml" fill the 255 allowed.
  EXPECT_TRUE(OutputNames::FromDirectory(std::string(251, 'a')));
  EXPECT_FALSE(OutputNames::FromDirectory(std::string(252, 'a')));
  // The derived form also needs room for ".out".
  EXPECT_TRUE(OutputNames::FromPackage(std::string(247, 'a'), StemEnd::kFirstDot));
  EXPECT_FALSE(OutputNames::FromPackage(std::string(248, 'a'), StemEnd::kLastDot));
  EXPECT_TRUE(OutputNames::FromPackage(std::string(251, 'a') + ".dic", StemEnd::kLastDot));
  EXPECT_FALSE(OutputNames::FromPackage(std::string(4000, 'a'), StemEnd::kFirstDot));
  // Inside another directory only the directory made counts, however long
  // the package's own path.
  const std::string deep = std::string(300, 'd') + "/words.dic";
  const std::optional<OutputNames> inside = OutputNames::Inside("out", deep, StemEnd::kFirstDot);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->directory(), "out/words");
  EXPECT_TRUE(OutputNames::Inside("o", std::string(249, 'a') + ".dic", StemEnd::kLastDot));
  EXPECT_FALSE(OutputNames::Inside("o", std::string(250, 'a') + ".dic", StemEnd::kLastDot));
  // Counted in bytes here (Windows counts UTF-16 code units): 126 letters of
  // two bytes each and ".xml" take 256.
  std::string cyrillic;
  for (int i = 0; i < 126; ++i) cyrillic += "Ж";
  EXPECT_FALSE(OutputNames::FromDirectory(cyrillic));
  EXPECT_TRUE(OutputNames::FromDirectory(cyrillic.substr(2)));
}

// "." and ".." are no directory's own name: the files take the real one.
TEST(OutputNames, TakeTheRealNameWhereTheLastComponentIsNone) {
  struct Case {
    const char* directory;
    bool needsRealName;
  };
  const Case cases[] = {
      {".", true},      {"..", true},    {"./", true},       {"..//", true},
      {"t2/.", true},   {"t2/..", true}, {"t2/./", true},    {"/", true},
      {".hidden", false}, {"...", false}, {"t2/.d", false},  {"t2./", false},
      // A drive's root keeps its separator; a drive alone is the directory
      // in use on it.
      {"C:/", true},    {"C:", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    const std::optional<OutputNames> names = OutputNames::FromDirectory(c.directory);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->NeedsRealName(), c.needsRealName);
    const std::optional<OutputNames> named = names->NamedAfter("t2");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->directory(), names->directory());
    EXPECT_EQ(named->Xml(), "t2.xml");
    EXPECT_EQ(named->Part(3), "t2.da3");
    EXPECT_FALSE(named->NeedsRealName());
  }
  // A root has no name; a real one must leave room for ".xml".
  EXPECT_FALSE(OutputNames::FromDirectory(".")->NamedAfter(""));
  EXPECT_TRUE(OutputNames::FromDirectory(".")->NamedAfter(std::string(251, 'a')));
  EXPECT_FALSE(OutputNames::FromDirectory(".")->NamedAfter(std::string(252, 'a')));
}

}  // namespace
}  // namespace vorlex
