// Where an output's bytes go: a file, standard output, nowhere (a check), or
// a converter that passes its own output on to another destination.
#pragma once

#include <cstddef>

#include "failure/stage_result.h"

namespace vorlex {

class Destination {
 public:
  virtual ~Destination() = default;
  // Makes the destination ready, before the first bytes (creates the file).
  virtual StageResult Open() = 0;
  // Takes the output's next bytes.
  virtual StageResult Write(const unsigned char* data, size_t size) = 0;
  // After the last bytes: completes the output.
  virtual StageResult Finish() = 0;
  // Instead of Finish, when what the bytes come from failed after some were
  // written: takes them back where that can be done (a file is removed).
  virtual void Discard() {}
  // When what the bytes come from failed: hands on what the destination
  // holds back that is complete, where it keeps that, and gives the failure
  // to report (its own, should handing on fail).
  virtual StageResult Fail(const StageResult& failure) { return failure; }
};

}  // namespace vorlex
