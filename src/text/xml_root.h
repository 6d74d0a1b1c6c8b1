// The attributes of an XML document's root element, read without a parser.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "output/destination.h"

namespace vorlex {

using XmlAttributes = std::vector<std::pair<std::string, std::string>>;

struct RootStartTag {
  // In order, as name and value; entity references are left as they stand.
  XmlAttributes attributes;
  // Whether reading ended before the text did, so that text after it would
  // change nothing (the tag is complete, or cannot be read).
  bool complete = false;
};

// The start tag of the text's root element (the declaration, comments,
// processing instructions and a document type before it are skipped); no
// attributes when there is none that can be read.
RootStartTag ReadRootStartTag(std::string_view text);

// The most of a converted XML text that is looked at for its root start tag.
inline constexpr size_t kRootStartTagLimit = size_t{2} << 20;

// Takes a converted XML text only until its root start tag is complete, or
// until kRootStartTagLimit bytes have come, and then ends the export by
// answering a write with StageResult::Enough(): a section of any size costs
// no more than that.
class RootAttributesDestination final : public Destination {
 public:
  StageResult Open() override { return StageResult::Success(); }
  StageResult Write(const unsigned char* data, size_t size) override;
  StageResult Finish() override;
  void Discard() override;

  // Once the tag is complete or the whole text has come; none when the
  // export failed first or the tag goes on past the limit.
  const XmlAttributes& attributes() const { return attributes_; }

 private:
  std::string text_;
  XmlAttributes attributes_;
};

}  // namespace vorlex
