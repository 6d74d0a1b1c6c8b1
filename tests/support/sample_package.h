// The small package bundled as samples/sample.dic.
#pragma once

#include "package_writer.h"

namespace vorlex::testing {

struct SamplePackage {
  PackageLayout layout;
  std::string xmlUtf8;    // the XML file as exported in UTF-8
  std::string wordsUtf8;  // the converted word list in UTF-8
  std::u16string xmlText;    // as stored, declaring encoding="UTF-16"
  std::u16string wordsText;  // the word list's texts back to back

  // The XML text as exported, declaring label as its encoding instead.
  std::u16string XmlDeclaring(const std::u16string& label) const;
};

SamplePackage MakeSamplePackage();

}  // namespace vorlex::testing
