/*
 * Notes the main thread's ident at load and registers a hook that updates both globals in forked
 * children.
 */
#include "forks.h"

#include <pybind11/pybind11.h>

namespace vorlex::python {

namespace py = pybind11;

std::atomic<uint64_t> forks{0};
std::atomic<unsigned long> mainThread{0};

void FollowForks() {
  mainThread =
      py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
  // after_in_child runs in the child only, so the parent's count stays.
  py::module_::import("os").attr("register_at_fork")(
      py::arg("after_in_child") = py::cpp_function([] {
        forks.fetch_add(1);
        mainThread = PyThread_get_thread_ident();
      }));
}

}  // namespace vorlex::python
