// What stops a long call from Python's side (Ctrl-C, a callback that
// raised) and what follows it (a progress callback).
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include "forks.h"
#include "gil.h"
#include "vorlex/vorlex.h"

namespace vorlex::python {

namespace py = pybind11;

// How often a long call on the main thread lets Python run its signal
// handlers: often enough that Ctrl-C stops it at once, seldom enough that
// taking the GIL costs nothing measurable.
inline constexpr auto kSignalInterval = std::chrono::milliseconds(25);
// How often a progress callback is told, besides at the start and the end.
inline constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// What stops a call from Python's side: a signal handler that raised
// (KeyboardInterrupt for Ctrl-C) or a callback that raised. Python runs
// signal handlers on the main thread alone, with the GIL, between
// bytecodes; a call that released the GIL on that thread takes it back
// now and then to let them run. Made with the GIL held.
class PythonStop {
 public:
  PythonStop() : main_(PyThread_get_thread_ident() == mainThread.load()) {}

  // Without the GIL: runs the handlers of signals that came, when they are
  // due; true once one of them (or a callback) raised.
  bool Check() {
    if (raised_) return true;
    if (!main_) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return false;
    next_ = now + kSignalInterval;
    GilTaken locked;
    if (PyErr_CheckSignals() == 0) return false;
    raised_.emplace();  // takes the exception the handler raised
    return true;
  }
  // With the GIL: keeps the exception being handled, to raise it later.
  void Keep(py::error_already_set&& raised) {
    if (!raised_) raised_.emplace(std::move(raised));
  }
  bool stopped() const { return raised_.has_value(); }
  bool main() const { return main_; }
  // With the GIL: raises what stopped the call, if anything did.
  void RaiseIfStopped() {
    if (!raised_) return;
    py::error_already_set raised = std::move(*raised_);
    raised_.reset();
    throw raised;
  }

 private:
  const bool main_;
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now() + kSignalInterval;
  std::optional<py::error_already_set> raised_;
};

// Waits on changed, lock held, until ready(); on the main thread lets
// Python's signal handlers run meanwhile. False, lock held, once one of
// them raised.
template <typename Ready>
bool AwaitOrStop(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                 PythonStop& stop, Ready ready) {
  if (!stop.main()) {
    changed.wait(lock, ready);
    return true;
  }
  while (!changed.wait_for(lock, kSignalInterval, ready)) {
    lock.unlock();
    const bool stopped = stop.Check();
    lock.lock();
    if (stopped) return false;
  }
  return true;
}

// A long call's Observer: lets Python's signal handlers stop it and tells
// an optional progress(done, total) callable of the data parts' bytes, at
// the start, at the end and at most every kProgressInterval between, so
// that a progress bar is not swamped. What either raises cancels the call
// and is raised again after it. Made and destroyed with the GIL held; its
// observer is called on the same thread without it.
class CallWatch {
 public:
  explicit CallWatch(py::object progress) : progress_(std::move(progress)) {
    if (progress_.is_none()) progress_ = py::object();
  }

  vorlex::Observer observer() {
    vorlex::Observer observer;
    observer.cancelled = [this] { return stop_.Check(); };
    if (progress_) {
      observer.progressed = [this](uint64_t done, uint64_t total) { Progressed(done, total); };
    }
    return observer;
  }
  // With the GIL, after the call.
  void RaiseIfStopped() { stop_.RaiseIfStopped(); }

 private:
  void Progressed(uint64_t done, uint64_t total) {
    if (stop_.stopped()) return;
    const auto now = std::chrono::steady_clock::now();
    const bool first = !told_;
    const bool last = done == total && done != lastDone_;
    if (!first && !last && now < next_) return;
    told_ = true;
    lastDone_ = done;
    next_ = now + kProgressInterval;
    GilTaken locked;
    try {
      progress_(done, total);
    } catch (py::error_already_set& raised) {
      stop_.Keep(std::move(raised));
    } catch (const py::builtin_exception& raised) {
      raised.set_error();
      stop_.Keep(py::error_already_set());
    }
  }

  py::object progress_;
  PythonStop stop_;
  bool told_ = false;
  uint64_t lastDone_ = 0;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace vorlex::python
