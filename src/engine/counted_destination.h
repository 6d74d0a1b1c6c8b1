// A data part's destination that tells the run's observer how many bytes of
// the parts are done as they pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/run_observer.h"
#include "output/destination.h"

namespace vorlex {

// Passes everything on to destination. Each Write is one piece of the block
// stream, at most a block, so the observer hears of each block once.
class CountedDestination final : public Destination {
 public:
  // done is shared by the parts of one run; total is the parts' size.
  CountedDestination(Destination& destination, RunObserver& observer, uint64_t& done,
                     uint64_t total)
      : destination_(destination), observer_(observer), done_(done), total_(total) {}

  StageResult Open() override { return destination_.Open(); }
  StageResult Write(const unsigned char* data, size_t size) override {
    StageResult written = destination_.Write(data, size);
    done_ += size;
    observer_.Progressed(done_, total_);
    return written;
  }
  StageResult Finish() override { return destination_.Finish(); }
  void Discard() override { destination_.Discard(); }
  StageResult Fail(const StageResult& failure) override { return destination_.Fail(failure); }

 private:
  Destination& destination_;
  RunObserver& observer_;
  uint64_t& done_;
  uint64_t total_;
};

}  // namespace vorlex
