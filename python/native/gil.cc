/*
 * Parks the calling thread in an endless sleep, never returning.
 */
#include "gil.h"

#include <chrono>
#include <thread>

namespace vorlex::python {

void WaitForTheEnd() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace vorlex::python
