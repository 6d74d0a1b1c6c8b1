// A caller's Observer as what a run tells and asks.
#pragma once

#include <cstdint>

#include "engine/run_observer.h"
#include "failure/run_stop.h"
#include "vorlex/vorlex.h"

namespace vorlex {

// Tells observer of the data parts' bytes and asks it whether to stop; the
// stages reached are the tool's own business. observer outlives it.
class CallObserver final : public RunObserver, public RunStop {
 public:
  explicit CallObserver(const Observer& observer) : observer_(observer) {}
  void Reached(RunStage /*stage*/) override {}
  void Progressed(uint64_t done, uint64_t total) override {
    if (observer_.progressed) observer_.progressed(done, total);
  }
  bool Cancelled() override { return observer_.cancelled && observer_.cancelled(); }

 private:
  const Observer& observer_;
};

}  // namespace vorlex
