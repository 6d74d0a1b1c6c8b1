// The Python module's native half (vorlex._vorlex): the library's calls,
// with the GIL released while they read, inflate and convert. Errors come
// back as tuples (error_tuple.h); vorlex/__init__.py raises them. Misuse
// (a closed package, a NUL in a name) raises ValueError here, and what
// Python's signal handlers or a progress callback raise is raised again
// once the call has stopped.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "forks.h"
#include "native_package.h"
#include "part_reader.h"
#include "vorlex/vorlex.h"
#include "word_iterator.h"

namespace py = pybind11;
using namespace vorlex::python;

PYBIND11_MODULE(_vorlex, module) {
  module.doc() = "The native half of the vorlex package; use the vorlex module.";
  module.attr("__version__") = vorlex::Version();
  AddWordIteratorType(module);
  py::class_<NativePart, std::shared_ptr<NativePart>>(module, "NativePart")
      .def("close", &NativePart::Close)
      .def("readinto", &NativePart::ReadInto)
      .def("read", &NativePart::Read)
      .def("tell", &NativePart::Position);
  py::class_<NativePackage, std::shared_ptr<NativePackage>>(module, "NativePackage")
      .def("close", &NativePackage::Close)
      .def("set_threads", &NativePackage::SetThreads)
      .def("threads", &NativePackage::Threads)
      .def("info", &NativePackage::Info)
      .def("xml", &NativePackage::Xml)
      .def("part", &NativePackage::Part)
      .def("open_part", &NativePackage::OpenPart)
      .def("words", &NativePackage::Words)
      .def("test", &NativePackage::Test)
      .def("extract", &NativePackage::Extract);
  module.def("open_path", &OpenPath);
  module.def("open_bytes", &OpenBytes);
  module.def("open_reader", &OpenReader);

  FollowForks();
}
