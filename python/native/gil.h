// The GIL let go and taken back by threads that may outlive the
// interpreter.
#pragma once

#include <Python.h>

namespace vorlex::python {

// What a thread outside the GIL does once the interpreter is ending: it may
// not run Python again, and the process is about to go.
[[noreturn]] void WaitForTheEnd();

// Releases the GIL for its scope, as py::gil_scoped_release does, but lets a
// daemon thread come back at interpreter exit. Python ends a thread that
// asks for the GIL then (any but the one ending the interpreter) by
// unwinding its stack from PyEval_RestoreThread: out of a destructor that
// aborts the process (std::terminate), and past it the destructors of
// Python objects would run without the GIL. Such a thread stops the
// unwinding here and waits for the process to end, as Python itself does
// from 3.14.
class GilReleased {
 public:
  GilReleased() : state_(PyEval_SaveThread()) {}
  ~GilReleased() { TakeBack(state_); }
  GilReleased(const GilReleased&) = delete;
  GilReleased& operator=(const GilReleased&) = delete;

 private:
  static void TakeBack(PyThreadState* state) noexcept {
    try {
      PyEval_RestoreThread(state);
    } catch (...) {  // Python ending the thread; leaving this handler would abort
      WaitForTheEnd();
    }
  }

  PyThreadState* state_;
};

// Takes the GIL for its scope on a thread that released it, and, like
// GilReleased, waits for the process to end rather than unwind when Python
// ends the thread at interpreter exit.
class GilTaken {
 public:
  GilTaken() : state_(Take()) {}
  ~GilTaken() { PyGILState_Release(state_); }
  GilTaken(const GilTaken&) = delete;
  GilTaken& operator=(const GilTaken&) = delete;

 private:
  static PyGILState_STATE Take() noexcept {
    try {
      return PyGILState_Ensure();
    } catch (...) {  // Python ending the thread; leaving this handler would abort
      WaitForTheEnd();
    }
  }

  PyGILState_STATE state_;
};

}  // namespace vorlex::python
