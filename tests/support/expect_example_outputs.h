// Checks that a run wrote every output of the example package, whole.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "example_package.h"
#include "memory_platform.h"

namespace vorlex::testing {

// The XML file, parts 0 to 2 and the word list's texts in directory, named
// after stem, each as the example's own.
inline void ExpectExampleOutputs(const MemoryPlatform& platform, const std::string& directory,
                                 const std::string& stem) {
  const ExamplePackage example = MakeExamplePackage();
  const std::string base = directory + "/" + stem;
  EXPECT_EQ(platform.FileText(base + ".xml"), example.xmlUtf8);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(platform.FileBytes(base + ".da" + std::to_string(k)),
              PartOf(example.stream, kExamplePartSizes, k))
        << k;
  }
  EXPECT_EQ(platform.FileText(base + ".da3"), example.wordsUtf8);
}

}  // namespace vorlex::testing
