/*
 * Flattens library errors and losses into plain tuples, and rejects strings that hold a NUL.
 */
#include "error_tuple.h"

#include <utility>

namespace vorlex::python {

LossTuple AsTuple(const vorlex::Losses& losses) {
  return {losses.words, losses.wordsLost, losses.wordCharacters, losses.xmlCharacters};
}

ErrorTuple AsTuple(const vorlex::Error& error) {
  if (error.ok()) return std::nullopt;
  // Bytes, since pybind11 would decode a std::string as UTF-8 and raise on a path that isn't.
  std::optional<py::bytes> path;
  if (!error.path.empty()) path = py::bytes(error.path);
  // A negative part or block becomes None, while 0 is kept as 0.
  return std::make_tuple(std::string(vorlex::KindName(error.kind)), error.message, error.code,
                         std::move(path),
                         error.part < 0 ? std::nullopt : std::optional<int32_t>(error.part),
                         error.block < 0 ? std::nullopt : std::optional<int64_t>(error.block));
}

void RefuseNul(const std::string& text) {
  if (text.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
}

}  // namespace vorlex::python
