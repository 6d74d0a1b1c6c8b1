// The outputs of a check (-t): every one made and dropped.
#pragma once

#include "app/unpack.h"
#include "output/destinations.h"
#include "package/package_header.h"
#include "text/word_list_converter.h"

namespace vorlex {

// The word list goes through the converter, so that its texts are checked
// as extraction would convert them.
class CheckOutputs final : public PackageOutputs {
 public:
  // losses as PackageOutputs::Losses gives it.
  explicit CheckOutputs(Platform& platform, TextLosses* losses = nullptr)
      : words_(platform, nowhere_, {.losses = losses}), losses_(losses) {}
  StageResult Prepare(const File&) override { return StageResult::Success(); }
  Destination& Xml() override { return nowhere_; }
  Destination& Part(uint32_t part) override {
    if (part == kWordListPart) return words_;
    return nowhere_;
  }
  StageResult Complete() override { return StageResult::Success(); }
  // Read once more, so that a damaged block after a bad record is what shows.
  Destination* WordListAsExtracted() override { return &nowhere_; }
  TextLosses* Losses() override { return losses_; }

 private:
  DiscardDestination nowhere_;
  WordListConverter words_;
  TextLosses* losses_;
};

}  // namespace vorlex
