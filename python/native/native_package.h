// A package's Python object, and the calls that open one.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "error_tuple.h"
#include "part_reader.h"
#include "vorlex/vorlex.h"

namespace vorlex::python {

namespace py = pybind11;

// A package's Python object. Each call holds the package for its length,
// so that close() in another thread drops only this object's hold; calls
// made after close() raise ValueError, as a closed file's do.
class NativePackage {
 public:
  explicit NativePackage(std::shared_ptr<vorlex::Package> package) : package_(std::move(package)) {}

  void Close() { package_.reset(); }

  // The package's thread count (vorlex::Package::SetThreads).
  void SetThreads(uint32_t threads) { Held()->SetThreads(threads); }
  uint32_t Threads() const { return Held()->threads(); }

  std::pair<py::object, ErrorTuple> Info();

  std::tuple<py::bytes, ErrorTuple, LossTuple> Xml(const std::string& charset, bool strict);

  // The part is inflated straight into the bytes returned, made as soon as
  // its size is told, so that it is held once.
  std::pair<py::object, ErrorTuple> Part(uint32_t part, const py::object& progress);

  // A reader of the part, begun: raises what keeps it from beginning.
  std::pair<std::shared_ptr<NativePart>, ErrorTuple> OpenPart(uint32_t part);

  // raise(error tuple) raises a failure of the list, met as it is read.
  std::pair<py::object, ErrorTuple> Words(const py::object& raise);

  ErrorTuple Test(const py::object& progress);

  std::tuple<py::bytes, ErrorTuple, LossTuple> Extract(const std::string& parent, bool raw,
                                                       bool force, const std::string& charset,
                                                       bool strict, const py::object& progress);


 private:
  // A hold on the package for one call; taken with the GIL held, as close()
  // drops package_ with it held.
  std::shared_ptr<vorlex::Package> Held() const;

  std::shared_ptr<vorlex::Package> package_;
};

// The package, or the error that kept it from opening.
using Opened = std::pair<std::shared_ptr<NativePackage>, ErrorTuple>;

Opened OpenPath(const std::string& path);
// The package is read in the buffer where it is, whose view is held as
// long as the package is: the bytes stay, and a bytearray cannot be
// resized under the reads.
Opened OpenBytes(const py::buffer& data, const std::string& name);
// read(count) of a file object, until it returns no bytes; an exception it
// raises is raised again once the copy has stopped.
Opened OpenReader(const py::object& read, const std::string& name);

}  // namespace vorlex::python
