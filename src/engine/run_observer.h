// The stages one package's run reaches, told to whoever follows the run: the
// classic progress line, the options form's progress display, or a test
// waiting for a stage.
#pragma once

#include <cstdint>

namespace vorlex {

// In the order a run reaches them; a failure ends the run after the last
// stage it reached.
enum class RunStage {
  kStarted,          // before the package is opened
  kPackageOpened,    // its header read
  kOutputsPrepared,  // what holds the outputs made
  kXmlWritten,
  kDirectoryRead,
  kPart0Finished,
  kPart1Finished,
  kPart2Finished,
  // The word list; reached also when it is only whole as extracted, after
  // its conversion failed.
  kPart3Finished,
  kUnpacked,  // every output complete
};

constexpr RunStage PartFinished(uint32_t part) {
  return static_cast<RunStage>(static_cast<uint32_t>(RunStage::kPart0Finished) + part);
}

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void Reached(RunStage stage) = 0;
  // Bytes of the data parts handed on so far, of total: once before the
  // first part, then once per piece the block stream hands out, which is at
  // most one block. Called on the hot path: keep it cheap.
  virtual void Progressed(uint64_t /*done*/, uint64_t /*total*/) {}
  // The run of the package is over, succeeded or failed, before its result
  // is shown: a line drawn in place is cleared here.
  virtual void Ended() {}
};

// Tells first, then second; either may be null.
class BothObservers final : public RunObserver {
 public:
  BothObservers(RunObserver* first, RunObserver* second) : first_(first), second_(second) {}
  void Reached(RunStage stage) override {
    if (first_ != nullptr) first_->Reached(stage);
    if (second_ != nullptr) second_->Reached(stage);
  }
  void Progressed(uint64_t done, uint64_t total) override {
    if (first_ != nullptr) first_->Progressed(done, total);
    if (second_ != nullptr) second_->Progressed(done, total);
  }
  void Ended() override {
    if (first_ != nullptr) first_->Ended();
    if (second_ != nullptr) second_->Ended();
  }

 private:
  RunObserver* first_;
  RunObserver* second_;
};

}  // namespace vorlex
