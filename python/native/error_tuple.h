// The library's errors and losses as the Python half takes them: plain
// tuples, which vorlex/__init__.py turns into its exceptions and warnings.
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "vorlex/vorlex.h"

namespace vorlex::python {

namespace py = pybind11;

// kind, message, code, and where: the output's path, the data part, the block.
using ErrorTuple = std::optional<
    std::tuple<std::string, std::string, uint32_t, std::optional<py::bytes>,
               std::optional<int32_t>, std::optional<int64_t>>>;
// What a conversion lost: words, words that lost characters, their
// characters, the XML's characters.
using LossTuple = std::tuple<uint64_t, uint64_t, uint64_t, uint64_t>;

LossTuple AsTuple(const vorlex::Losses& losses);
ErrorTuple AsTuple(const vorlex::Error& error);

// A path or name goes to the system as a C string, which a NUL would cut
// short: one holding a NUL is refused, as Python's open() refuses it.
void RefuseNul(const std::string& text);

}  // namespace vorlex::python
