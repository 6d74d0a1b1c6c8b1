// The outputs of a check (-t): every one made and dropped.
#pragma once

#include "engine/unpack.h"
#include "output/destinations.h"
#include "package/package_header.h"
#include "text/word_list_converter.h"

namespace vorlex {

// The word list goes through the converter, so that its texts are checked
// as extraction would convert them. With damage, the check goes on past
// each damaged block it can pass and gathers them there.
class CheckOutputs final : public PackageOutputs {
 public:
  // The word list's texts go through converter; damage as
  // PackageOutputs::Damage gives it, losses as PackageOutputs::Losses.
  CheckOutputs(Platform& platform, TextConverter& converter, BlockDamage* damage = nullptr,
               TextLosses* losses = nullptr)
      : words_(platform, converter, nowhere_, {.losses = losses}),
        damage_(damage),
        losses_(losses) {}
  StageResult Prepare(const File&) override { return StageResult::Success(); }
  Destination& Xml() override { return nowhere_; }
  Destination& Part(uint32_t part) override {
    if (part == kWordListPart) return words_;
    return nowhere_;
  }
  StageResult Complete() override { return StageResult::Success(); }
  bool ConvertsWordList() const override { return true; }
  // Read once more, so that a damaged block after a bad record is what shows.
  Destination* WordListAsExtracted() override { return &nowhere_; }
  BlockDamage* Damage() override { return damage_; }
  TextLosses* Losses() override { return losses_; }

 private:
  DiscardDestination nowhere_;
  WordListConverter words_;
  BlockDamage* damage_;
  TextLosses* losses_;
};

}  // namespace vorlex
