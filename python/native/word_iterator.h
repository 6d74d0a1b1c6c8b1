// The iterator Package.words() returns: a type of its own against
// Python's C API, fed by a thread that reads the word list ahead.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>

#include "vorlex/vorlex.h"

namespace vorlex::python {

namespace py = pybind11;

// Adds the iterator's type to module; once, before MakeWordIterator.
void AddWordIteratorType(py::module_& module);

// An iterator over words, holding package; raise(error tuple) raises a
// failure of the list met as it is read.
py::object MakeWordIterator(std::shared_ptr<vorlex::Package> package,
                            std::unique_ptr<vorlex::WordStream> words, const py::object& raise);

}  // namespace vorlex::python
