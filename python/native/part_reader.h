// The binary file object Package.open_part() returns, over a thread that
// inflates the part ahead of the reads.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "error_tuple.h"
#include "vorlex/vorlex.h"

namespace vorlex::python {

namespace py = pybind11;

class PartFeed;

// open_part()'s native reader. Closing it stops the inflation at once;
// so does dropping it. A read running in another thread meanwhile ends
// with what it had.
class NativePart {
 public:
  NativePart(std::shared_ptr<vorlex::Package> package, uint32_t part);
  ~NativePart();
  NativePart(const NativePart&) = delete;
  NativePart& operator=(const NativePart&) = delete;

  void Close();
  // Waits until the part has begun; its size, or the error it failed with.
  std::pair<uint64_t, ErrorTuple> Start();
  // Copies into buffer (a writable buffer): up to its size, with fill
  // until it is full or the part ends. Returns how many bytes, and the
  // part's error once every byte before it was read.
  std::pair<size_t, ErrorTuple> ReadInto(const py::buffer& buffer, bool fill);
  // Up to count bytes (the rest of the part when count is negative), as
  // ReadInto reads them.
  std::pair<py::bytes, ErrorTuple> Read(Py_ssize_t count, bool fill);
  uint64_t Position();

 private:
  std::shared_ptr<PartFeed> Feed() const;
  std::pair<size_t, ErrorTuple> Fill(unsigned char* out, size_t count, bool fill);

  std::shared_ptr<PartFeed> feed_;  // null once closed
  const uint64_t forks_;
};

}  // namespace vorlex::python
