// Output directory names and the names of the files inside them.
#include "app/output_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlex {
namespace {

TEST(OutputName, DerivesDirectoryAndFileBase) {
  struct Case {
    const char* argument;
    bool derived;  // two-argument form; otherwise the argument is the directory
    std::string directory;
    std::string fileBase;
  };
  const Case cases[] = {
      {"words.dic", true, "words", "words"},
      {"words", true, "words.out", "words.out"},
      {"words.tar.dic", true, "words", "words"},
      {"sub/words.dic", true, "sub/words", "words"},
      {"./words.dic", true, "./words", "words"},
      {"my.dicts/words.dic", true, "my.dicts/words", "words"},
      {"my.dicts/words", true, "my.dicts/words.out", "words.out"},
      {"../words.dic", true, "../words", "words"},
      {"/abs/path/w.dic", true, "/abs/path/w", "w"},
      {"out.dir", false, "out.dir", "out.dir"},
      {"out/", false, "out", "out"},
      {"a/b//", false, "a/b", "b"},
      {"/tmp/x", false, "/tmp/x", "x"},
      {"/", false, "/", ""},
      {"my dir", false, "my dir", "my dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    OutputName name;
    ASSERT_TRUE(c.derived ? DeriveOutputDirectory(c.argument, name)
                          : TakeOutputDirectory(c.argument, name));
    EXPECT_EQ(std::string(name), c.directory);
    KeepLastComponent(name);
    EXPECT_EQ(std::string(name), c.fileBase);
  }
}

TEST(OutputName, RefusesWhatCannotHoldItsSuffixes) {
  OutputName name;
  // 251 characters and ".xml" fill the 255 that the buffer holds.
  EXPECT_TRUE(TakeOutputDirectory(std::string(251, 'a').c_str(), name));
  EXPECT_FALSE(TakeOutputDirectory(std::string(252, 'a').c_str(), name));
  EXPECT_EQ(name[0], '\0');
  // The derived form also needs room for ".out".
  EXPECT_TRUE(DeriveOutputDirectory(std::string(247, 'a').c_str(), name));
  EXPECT_FALSE(DeriveOutputDirectory(std::string(248, 'a').c_str(), name));
  EXPECT_TRUE(DeriveOutputDirectory((std::string(251, 'a') + ".dic").c_str(), name));
  EXPECT_FALSE(DeriveOutputDirectory(std::string(4000, 'a').c_str(), name));
}

}  // namespace
}  // namespace vorlex
