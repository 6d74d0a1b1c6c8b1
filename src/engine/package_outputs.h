// Where the outputs of one package's run go.
#pragma once

#include <cstdint>

#include "failure/stage_result.h"
#include "failure/text_losses.h"
#include "output/destination.h"
#include "package/block_damage.h"
#include "package/package_file.h"

namespace vorlex {

// Files in a directory, nothing, or one destination for whatever a run
// reads; a run asks only for what its plan (RunPlan) includes.
class PackageOutputs {
 public:
  virtual ~PackageOutputs() = default;
  // After the header: makes what holds the outputs, and refuses outputs
  // that would replace the package itself.
  virtual StageResult Prepare(const File& /*package*/) { return StageResult::Success(); }
  virtual Destination& Xml() = 0;
  // The data parts the plan includes, asked for in their order.
  virtual Destination& Part(uint32_t part) = 0;
  // After the last part.
  virtual StageResult Complete() { return StageResult::Success(); }
  // Whether the word list (the last data part) is converted, and so kept as
  // it is extracted when its converted form could not be had or could not
  // take its place (WordListAsExtracted).
  virtual bool ConvertsWordList() const { return false; }
  // Where the word list goes as extracted, asked for after its conversion
  // failed; null when it is not converted.
  virtual Destination* WordListAsExtracted() { return nullptr; }
  // Where damaged blocks that can be passed are gathered, for a run that
  // goes on past them (ExtractDataPart); null to stop at the first.
  virtual BlockDamage* Damage() { return nullptr; }
  // What counts the characters the texts lose, or fails at the first under
  // its strict; null where they are not counted (the classic form).
  virtual TextLosses* Losses() { return nullptr; }
};

// One destination for the XML and for every data part: a run that reads
// one of them alone (the pipe, the library's calls, -l's start of the XML).
class OneOutput final : public PackageOutputs {
 public:
  // losses as PackageOutputs::Losses gives it.
  explicit OneOutput(Destination& destination, TextLosses* losses = nullptr)
      : destination_(destination), losses_(losses) {}
  Destination& Xml() override { return destination_; }
  Destination& Part(uint32_t) override { return destination_; }
  TextLosses* Losses() override { return losses_; }

 private:
  Destination& destination_;
  TextLosses* losses_;
};

}  // namespace vorlex
