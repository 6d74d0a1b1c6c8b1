// The Python module's native half (vorlex._vorlex): the library's calls,
// with the GIL released while they read, inflate and convert. Errors come
// back as (kind, message, code) tuples; vorlex/__init__.py raises them.
// Misuse (a closed package, a NUL in a name) raises ValueError here, and
// what Python's signal handlers or a progress callback raise is raised
// again once the call has stopped.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "vorlex/vorlex.h"

namespace py = pybind11;

namespace {

// kind, message, code, and where: the output's path, the data part, the block.
using ErrorTuple = std::optional<
    std::tuple<std::string, std::string, uint32_t, std::optional<py::bytes>,
               std::optional<int32_t>, std::optional<int64_t>>>;
// What a conversion lost: words, words that lost characters, their
// characters, the XML's characters.
using LossTuple = std::tuple<uint64_t, uint64_t, uint64_t, uint64_t>;

LossTuple AsTuple(const vorlex::Losses& losses) {
  return {losses.words, losses.wordsLost, losses.wordCharacters, losses.xmlCharacters};
}

ErrorTuple AsTuple(const vorlex::Error& error) {
  if (error.ok()) return std::nullopt;
  std::optional<py::bytes> path;
  if (!error.path.empty()) path = py::bytes(error.path);
  return std::make_tuple(std::string(vorlex::KindName(error.kind)), error.message, error.code,
                         std::move(path),
                         error.part < 0 ? std::nullopt : std::optional<int32_t>(error.part),
                         error.block < 0 ? std::nullopt : std::optional<int64_t>(error.block));
}

// A path or name goes to the system as a C string, which a NUL would cut
// short: one holding a NUL is refused, as Python's open() refuses it.
void RefuseNul(const std::string& text) {
  if (text.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
}

// What a thread outside the GIL does once the interpreter is ending: it may
// not run Python again, and the process is about to go.
[[noreturn]] void WaitForTheEnd() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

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

// Bumped in a child process after os.fork(). The threads that read ahead
// for word iterators and part readers are not in the child: an object made
// before the fork refuses to be used there, and is left undestroyed, since
// its destructor would wait for them for ever.
std::atomic<uint64_t> forks{0};
// Python's main thread, the one that runs signal handlers: in a child, the
// thread that forked.
std::atomic<unsigned long> mainThread{0};

constexpr const char* kMadeBeforeFork =
    "this object was made before os.fork(); the thread that reads for it is in the parent "
    "process only";

// How often a long call on the main thread lets Python run its signal
// handlers: often enough that Ctrl-C stops it at once, seldom enough that
// taking the GIL costs nothing measurable.
constexpr auto kSignalInterval = std::chrono::milliseconds(25);
// How often a progress callback is told, besides at the start and the end.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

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

// Words are handed to Python in batches of about this many bytes; a batch
// is a list, so that the words come out of it at the speed of a list.
constexpr size_t kBatchBytes = 32 * 1024;
constexpr size_t kBatchWords = 4 * 1024;
// Batches read ahead: enough that neither side waits for the other's
// thread to be woken, whose cost is that of a batch's work on some systems.
constexpr size_t kBatchesAhead = 4;

// The words of one batch, back to back, in UTF-8.
struct Batch {
  std::string text;
  std::vector<size_t> ends;  // of each word
  bool last = false;         // the stream has ended or failed after these
};

// A thread of its own reads batches from the stream ahead of Python, which
// meanwhile makes strings of the one before: the two overlap. At most
// kBatchesAhead + 1 batches are held, their buffers used again and again.
class WordBatches {
 public:
  WordBatches(std::shared_ptr<vorlex::Package> package, std::unique_ptr<vorlex::WordStream> words)
      : package_(std::move(package)), words_(std::move(words)), filler_([this] { Fill(); }) {}

  ~WordBatches() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    filler_.join();
  }

  // Held by the one Python thread taking a batch, taken without the GIL.
  std::mutex& turn() { return turn_; }

  // Without the GIL, its turn held: waits for the next batch and makes it
  // current(). False, nothing taken, once a signal handler raised.
  bool Take(PythonStop& stop) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!AwaitOrStop(changed_, lock, stop, [this] { return !ready_.empty(); })) return false;
      spare_.push_back(std::move(current_));
      current_ = std::move(ready_.front());
      ready_.pop_front();
    }
    changed_.notify_all();
    return true;
  }
  // The batch taken last; its turn held.
  const Batch& current() const { return current_; }
  // Once the last batch is taken: the stream's error, if it failed. The
  // filler reads the stream no more once it handed over the last batch.
  const vorlex::Error& error() const { return words_->error(); }

 private:
  // The filler's loop: waits for room, fills a spare batch, hands it over.
  void Fill() {
    for (bool more = true; more;) {
      Batch next;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return ready_.size() < kBatchesAhead || stopped_; });
        if (stopped_) return;
        if (!spare_.empty()) {
          next = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      next.text.clear();
      next.ends.clear();
      std::string_view word;
      while (next.text.size() < kBatchBytes && next.ends.size() < kBatchWords &&
             (more = words_->Next(word))) {
        next.text.append(word);
        next.ends.push_back(next.text.size());
      }
      next.last = !more;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_.push_back(std::move(next));
      }
      changed_.notify_all();
    }
  }

  // Kept open while words are read, even when its Python object is closed.
  std::shared_ptr<vorlex::Package> package_;
  std::unique_ptr<vorlex::WordStream> words_;  // the filler's alone
  std::mutex turn_;
  // Under mutex_: the batches read ahead, in order, and buffers to use again.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> ready_;
  std::vector<Batch> spare_;
  bool stopped_ = false;
  Batch current_;  // under turn_
  std::thread filler_;  // last: starts once everything it uses is made
};

// The iterator words() returns, a type of its own written against Python's
// C API: a word costs a list lookup, as in a list's own iterator. Any
// number of threads may share it: each word goes to one of them, in order;
// one thread at a time takes the next batch, without the GIL, while the
// others wait for it. Once the stream failed, every later call raises its
// error again; only the list's real end stops the iteration.
struct WordIterator {
  PyObject_HEAD
  PyObject* batch;       // list: the words being handed out
  Py_ssize_t next;       // of batch
  uint64_t taken;        // batches taken so far
  WordBatches* batches;  // owned; left alone in a child process (see forks)
  uint64_t forks;        // when it was made
  PyObject* raise;       // raise(error tuple) raises the package's error
  PyObject* error;       // the error tuple once the stream failed
  bool ended;            // the last batch was taken
};

PyTypeObject* wordIteratorType = nullptr;

// Words as a list of str, from a batch's UTF-8.
PyObject* ListOf(const Batch& batch) {
  py::list list(batch.ends.size());
  size_t start = 0;
  for (size_t i = 0; i < batch.ends.size(); ++i) {
    PyObject* word =
        PyUnicode_DecodeUTF8(batch.text.data() + start,
                             static_cast<Py_ssize_t>(batch.ends[i] - start), "strict");
    if (word == nullptr) throw py::error_already_set();
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), word);
    start = batch.ends[i];
  }
  return list.release().ptr();
}

// The next word once the batch is used up: takes the next batch, unless
// another thread took one meanwhile.
PyObject* NextBatch(WordIterator* self) {
  for (;;) {
    // Before any lock: in a child, one may have been held by a thread of the
    // parent's.
    if (self->forks != forks.load()) {
      PyErr_SetString(PyExc_RuntimeError, kMadeBeforeFork);
      return nullptr;
    }
    if (self->batch != nullptr && self->next < PyList_GET_SIZE(self->batch)) {
      PyObject* word = PyList_GET_ITEM(self->batch, self->next++);
      Py_INCREF(word);
      return word;
    }
    if (self->error != nullptr) {
      PyObject* raised = PyObject_CallOneArg(self->raise, self->error);
      if (raised == nullptr) return nullptr;
      Py_DECREF(raised);
      PyErr_SetString(PyExc_RuntimeError, "the word list failed");
      return nullptr;
    }
    if (self->ended) return nullptr;
    const uint64_t taken = self->taken;
    WordBatches& batches = *self->batches;
    std::unique_lock<std::mutex> turn(batches.turn(), std::defer_lock);
    {
      GilReleased unlocked;
      turn.lock();
    }
    if (self->taken != taken) continue;  // another thread's batch to serve
    PythonStop stop;
    bool took = false;
    {
      GilReleased unlocked;
      took = batches.Take(stop);
    }
    stop.RaiseIfStopped();
    if (!took) continue;
    const Batch& batch = batches.current();
    PyObject* words = ListOf(batch);
    Py_XSETREF(self->batch, words);
    self->next = 0;
    ++self->taken;
    if (batch.last) {
      self->ended = true;
      const ErrorTuple error = AsTuple(batches.error());
      if (error) self->error = py::cast(*error).release().ptr();
    }
  }
}

PyObject* WordIteratorNext(PyObject* object) {
  auto* self = reinterpret_cast<WordIterator*>(object);
  if (self->batch != nullptr && self->next < PyList_GET_SIZE(self->batch) &&
      self->forks == forks.load(std::memory_order_relaxed)) {
    PyObject* word = PyList_GET_ITEM(self->batch, self->next++);
    Py_INCREF(word);
    return word;
  }
  try {
    return NextBatch(self);
  } catch (py::error_already_set& raised) {
    raised.restore();
  } catch (const py::builtin_exception& raised) {
    raised.set_error();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  }
  return nullptr;
}

void WordIteratorDealloc(PyObject* object) {
  auto* self = reinterpret_cast<WordIterator*>(object);
  if (self->forks == forks.load()) delete self->batches;
  Py_XDECREF(self->batch);
  Py_XDECREF(self->raise);
  Py_XDECREF(self->error);
  PyTypeObject* type = Py_TYPE(object);
  PyObject_Free(object);
  Py_DECREF(type);
}

PyType_Slot wordIteratorSlots[] = {
    {Py_tp_doc, const_cast<char*>("The words of a package's word list; made by Package.words().")},
    {Py_tp_iter, reinterpret_cast<void*>(PyObject_SelfIter)},
    {Py_tp_iternext, reinterpret_cast<void*>(WordIteratorNext)},
    {Py_tp_dealloc, reinterpret_cast<void*>(WordIteratorDealloc)},
    {0, nullptr},
};

PyType_Spec wordIteratorLayout = {
    "vorlex._vorlex.WordIterator", sizeof(WordIterator), 0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, wordIteratorSlots,
};

py::object MakeWordIterator(std::shared_ptr<vorlex::Package> package,
                            std::unique_ptr<vorlex::WordStream> words, const py::object& raise) {
  auto batches = std::make_unique<WordBatches>(std::move(package), std::move(words));
  WordIterator* self = PyObject_New(WordIterator, wordIteratorType);
  if (self == nullptr) throw py::error_already_set();
  self->batch = nullptr;
  self->next = 0;
  self->taken = 0;
  self->batches = batches.release();
  self->forks = forks.load();
  self->raise = raise.inc_ref().ptr();
  self->error = nullptr;
  self->ended = false;
  return py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(self));
}

// Data part bytes read ahead of Python, at most about this many.
constexpr size_t kPartBytesAhead = size_t{1} << 20;

// A data part read as it is inflated, by a thread of its own, into a few
// buffers ahead of Python, which copies out of them: memory stays the same
// however long the part is. Stopping (or destroying it) ends the inflation
// at the next piece and the thread with it.
class PartFeed {
 public:
  PartFeed(std::shared_ptr<vorlex::Package> package, uint32_t part)
      : package_(std::move(package)), part_(part), inflater_([this] { Inflate(); }) {}

  ~PartFeed() { Stop(); }

  // Without the GIL.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    if (inflater_.joinable()) inflater_.join();
  }

  // Held by the one Python thread reading, taken without the GIL.
  std::mutex& turn() { return turn_; }

  // Without the GIL, its turn held: waits until the part's size is known
  // or it has failed. False once a signal handler raised.
  bool AwaitStart(PythonStop& stop) {
    std::unique_lock<std::mutex> lock(mutex_);
    return AwaitOrStop(changed_, lock, stop, [this] { return sized_ || ended_; });
  }
  // After AwaitStart: the part's bytes, 0 when it failed first.
  uint64_t size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return size_;
  }
  uint64_t position() const { return position_.load(); }

  // Without the GIL, its turn held: copies up to count bytes into out, into
  // copied; with fill until count or the end, else no more than is there
  // once a piece came. False once a signal handler raised. At the end,
  // failed() tells whether the part was whole.
  bool Copy(unsigned char* out, size_t count, bool fill, PythonStop& stop, size_t& copied) {
    copied = 0;
    while (copied < count) {
      if (offset_ < current_.size()) {
        const size_t piece = std::min(count - copied, current_.size() - offset_);
        std::memcpy(out + copied, current_.data() + offset_, piece);
        offset_ += piece;
        copied += piece;
        position_ += piece;
        continue;
      }
      std::unique_lock<std::mutex> lock(mutex_);
      if (!fill && copied > 0 && ready_.empty()) break;
      if (!AwaitOrStop(changed_, lock, stop, [this] { return !ready_.empty() || ended_; })) {
        return false;
      }
      if (ready_.empty()) break;  // the end
      current_.swap(ready_.front());
      ready_.pop_front();
      queued_ -= current_.size();
      offset_ = 0;
      lock.unlock();
      changed_.notify_all();
    }
    return true;
  }
  // Its turn held: every byte was handed out and the inflation ended;
  // error, when it failed.
  bool AtEnd(vorlex::Error& error) {
    if (offset_ < current_.size()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ended_ || !ready_.empty()) return false;
    error = error_;
    return true;
  }

 private:
  void Inflate() {
    vorlex::Observer observer;
    observer.progressed = [this](uint64_t /*done*/, uint64_t total) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (sized_) return;
        size_ = total;
        sized_ = true;
      }
      changed_.notify_all();
    };
    observer.cancelled = [this] {
      std::lock_guard<std::mutex> lock(mutex_);
      return stopped_;
    };
    vorlex::Error error = package_->Part(
        part_, [this](const unsigned char* data, size_t size) { return Push(data, size); },
        observer);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      error_ = std::move(error);
      ended_ = true;
    }
    changed_.notify_all();
  }

  // The inflater's sink: waits for room and queues a copy of the piece.
  bool Push(const unsigned char* data, size_t size) {
    std::string piece;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return queued_ < kPartBytesAhead || stopped_; });
      if (stopped_) return false;
      if (!spare_.empty()) {
        piece = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    piece.assign(reinterpret_cast<const char*>(data), size);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queued_ += size;
      ready_.push_back(std::move(piece));
    }
    changed_.notify_all();
    return true;
  }

  std::shared_ptr<vorlex::Package> package_;  // kept open while the part is read
  const uint32_t part_;
  std::mutex turn_;
  // Under turn_: the piece being copied out, and how far.
  std::string current_;
  size_t offset_ = 0;
  std::atomic<uint64_t> position_{0};  // written under turn_
  // Under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> ready_;
  std::vector<std::string> spare_;
  size_t queued_ = 0;  // bytes in ready_
  uint64_t size_ = 0;
  bool sized_ = false;
  bool ended_ = false;
  bool stopped_ = false;
  vorlex::Error error_;
  std::thread inflater_;  // last: starts once everything it uses is made
};

// open_part()'s native reader. Closing it stops the inflation at once;
// so does dropping it. A read running in another thread meanwhile ends
// with what it had.
class NativePart {
 public:
  explicit NativePart(std::shared_ptr<PartFeed> feed) : feed_(std::move(feed)) {}
  ~NativePart() {
    // In a child the feed's thread is not there to be stopped: left alone.
    if (forks_ != forks.load()) new std::shared_ptr<PartFeed>(std::move(feed_));
    Close();
  }
  NativePart(const NativePart&) = delete;
  NativePart& operator=(const NativePart&) = delete;

  void Close() {
    if (forks_ != forks.load()) return;
    const std::shared_ptr<PartFeed> feed = std::move(feed_);
    if (!feed) return;
    GilReleased unlocked;
    feed->Stop();
  }

  // Waits until the part has begun; its size, or the error it failed with.
  std::pair<uint64_t, ErrorTuple> Start() {
    const std::shared_ptr<PartFeed> feed = Feed();
    PythonStop stop;
    bool started = false;
    vorlex::Error error;
    {
      GilReleased unlocked;
      std::lock_guard<std::mutex> turn(feed->turn());
      started = feed->AwaitStart(stop);
      if (started) feed->AtEnd(error);
    }
    stop.RaiseIfStopped();
    if (!error.ok()) return {0, AsTuple(error)};
    return {feed->size(), std::nullopt};
  }

  // Copies into buffer (a writable buffer): up to its size, with fill
  // until it is full or the part ends. Returns how many bytes, and the
  // part's error once every byte before it was read.
  std::pair<size_t, ErrorTuple> ReadInto(const py::buffer& buffer, bool fill) {
    py::buffer_info view = buffer.request(true);
    if (view.ndim > 1 || (view.ndim == 1 && view.strides[0] != view.itemsize)) {
      throw py::value_error("the buffer must be contiguous");
    }
    return Fill(static_cast<unsigned char*>(view.ptr),
                static_cast<size_t>(view.size * view.itemsize), fill);
  }

  // Up to count bytes (the rest of the part when count is negative), as
  // ReadInto reads them.
  std::pair<py::bytes, ErrorTuple> Read(Py_ssize_t count, bool fill) {
    if (count < 0) {
      const std::shared_ptr<PartFeed> feed = Feed();
      const uint64_t size = feed->size();
      const uint64_t position = feed->position();
      count = static_cast<Py_ssize_t>(size > position ? size - position : 0);
    }
    py::object held = py::reinterpret_steal<py::object>(PyBytes_FromStringAndSize(nullptr, count));
    if (!held) throw py::error_already_set();
    auto [got, error] = Fill(reinterpret_cast<unsigned char*>(PyBytes_AS_STRING(held.ptr())),
                             static_cast<size_t>(count), fill);
    if (got < static_cast<size_t>(count)) {
      PyObject* bytes = held.release().ptr();
      if (_PyBytes_Resize(&bytes, static_cast<Py_ssize_t>(got)) != 0) {
        throw py::error_already_set();  // the resize freed the bytes
      }
      held = py::reinterpret_steal<py::object>(bytes);
    }
    return {py::reinterpret_steal<py::bytes>(held.release()), std::move(error)};
  }

  uint64_t Position() { return Feed()->position(); }

 private:
  std::shared_ptr<PartFeed> Feed() const {
    if (forks_ != forks.load()) throw std::runtime_error(kMadeBeforeFork);
    if (!feed_) throw py::value_error("I/O operation on closed file.");
    return feed_;
  }

  std::pair<size_t, ErrorTuple> Fill(unsigned char* out, size_t count, bool fill) {
    const std::shared_ptr<PartFeed> feed = Feed();
    PythonStop stop;
    size_t copied = 0;
    bool done = false;
    vorlex::Error error;
    {
      GilReleased unlocked;
      std::lock_guard<std::mutex> turn(feed->turn());
      done = feed->Copy(out, count, fill, stop, copied);
      if (done && copied < count) feed->AtEnd(error);
    }
    stop.RaiseIfStopped();
    return {copied, AsTuple(error)};
  }

  std::shared_ptr<PartFeed> feed_;  // null once closed
  const uint64_t forks_ = forks.load();
};

// A package's Python object. Each call holds the package for its length,
// so that close() in another thread drops only this object's hold; calls
// made after close() raise ValueError, as a closed file's do.
class NativePackage {
 public:
  explicit NativePackage(std::shared_ptr<vorlex::Package> package) : package_(std::move(package)) {}

  void Close() { package_.reset(); }

  std::pair<py::object, ErrorTuple> Info() {
    const std::shared_ptr<const vorlex::Package> package = Held();
    vorlex::PackageInfo info;
    vorlex::Error error;
    {
      GilReleased unlocked;
      error = package->Info(info);
    }
    if (!error.ok()) return {py::none(), AsTuple(error)};
    py::list parts;
    for (size_t k = 0; k < info.parts.size(); ++k) {
      py::dict part;
      part["name"] = "da" + std::to_string(k);
      part["offset"] = info.parts[k].offset;
      part["size"] = info.parts[k].size;
      parts.append(part);
    }
    py::dict result;
    result["format_version"] = info.formatVersion;
    result["header_layout"] = info.headerLayout;
    result["unpacked_size"] = info.unpackedSize;
    result["block_size"] = info.blockSize;
    result["block_count"] = info.blockCount;
    result["stored_size"] = info.storedSize;
    result["ratio"] = info.ratio;
    result["xml_offset"] = info.xmlOffset;
    result["xml_size"] = info.xmlSize;
    result["parts"] = parts;
    if (!info.name.empty()) result["name"] = py::str(info.name);
    if (!info.languages.empty()) result["languages"] = info.languages;
    return {std::move(result), std::nullopt};
  }

  std::tuple<py::bytes, ErrorTuple, LossTuple> Xml(const std::string& charset, bool strict) {
    const std::shared_ptr<const vorlex::Package> package = Held();
    RefuseNul(charset);
    std::string text;
    vorlex::Error error;
    vorlex::Losses losses;
    {
      GilReleased unlocked;
      error = package->Xml(text, charset, losses, strict);
    }
    return {py::bytes(text), AsTuple(error), AsTuple(losses)};
  }

  // The part is inflated straight into the bytes returned, made as soon as
  // its size is told, so that it is held once.
  std::pair<py::object, ErrorTuple> Part(uint32_t part, const py::object& progress) {
    const std::shared_ptr<const vorlex::Package> package = Held();
    CallWatch watch(progress);
    vorlex::Observer observer = watch.observer();
    py::object bytes;
    size_t size = 0;
    size_t filled = 0;
    bool unmade = false;  // no bytes could be had: the part stops at its first piece
    observer.progressed = [&, told = std::move(observer.progressed)](uint64_t done,
                                                                       uint64_t total) {
      if (!bytes && !unmade) {
        GilTaken locked;
        if (total <= PY_SSIZE_T_MAX) {
          bytes = py::reinterpret_steal<py::object>(
              PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(total)));
        }
        if (bytes) size = static_cast<size_t>(total);
        unmade = !bytes;
        PyErr_Clear();
      }
      if (told) told(done, total);
    };
    vorlex::Error error;
    {
      GilReleased unlocked;
      error = package->Part(
          part,
          [&](const unsigned char* data, size_t count) {
            if (count > size - filled) return false;
            std::memcpy(PyBytes_AS_STRING(bytes.ptr()) + filled, data, count);
            filled += count;
            return true;
          },
          observer);
    }
    watch.RaiseIfStopped();
    if (!error.ok()) return {py::bytes(), AsTuple(error)};
    if (unmade || filled != size) throw std::bad_alloc();
    if (!bytes) return {py::bytes(), std::nullopt};
    return {std::move(bytes), std::nullopt};
  }

  // A reader of the part, begun: raises what keeps it from beginning.
  std::pair<std::shared_ptr<NativePart>, ErrorTuple> OpenPart(uint32_t part) {
    auto reader = std::make_shared<NativePart>(std::make_shared<PartFeed>(Held(), part));
    const ErrorTuple error = reader->Start().second;
    if (error) return {nullptr, error};
    return {std::move(reader), std::nullopt};
  }

  // raise(error tuple) raises a failure of the list, met as it is read.
  std::pair<py::object, ErrorTuple> Words(const py::object& raise) {
    std::shared_ptr<vorlex::Package> package = Held();
    std::unique_ptr<vorlex::WordStream> words;
    vorlex::Error error;
    {
      GilReleased unlocked;
      error = package->Words(words);
    }
    if (!error.ok()) return {py::none(), AsTuple(error)};
    return {MakeWordIterator(std::move(package), std::move(words), raise), std::nullopt};
  }

  ErrorTuple Test(const py::object& progress) {
    const std::shared_ptr<const vorlex::Package> package = Held();
    vorlex::Error error;
    CallWatch watch(progress);
    {
      GilReleased unlocked;
      error = package->Test(watch.observer());
    }
    watch.RaiseIfStopped();
    return AsTuple(error);
  }

  std::tuple<py::bytes, ErrorTuple, LossTuple> Extract(const std::string& parent, bool raw,
                                                       bool force, const std::string& charset,
                                                       bool strict, const py::object& progress) {
    const std::shared_ptr<const vorlex::Package> package = Held();
    RefuseNul(parent);
    RefuseNul(charset);
    std::string directory;
    vorlex::Error error;
    vorlex::Losses losses;
    CallWatch watch(progress);
    {
      GilReleased unlocked;
      error = package->Extract(parent, directory,
                               {.raw = raw,
                                .force = force,
                                .charset = charset,
                                .strict = strict,
                                .observer = watch.observer()},
                               losses);
    }
    watch.RaiseIfStopped();
    return {py::bytes(directory), AsTuple(error), AsTuple(losses)};
  }

 private:
  // A hold on the package for one call; taken with the GIL held, as close()
  // drops package_ with it held.
  std::shared_ptr<vorlex::Package> Held() const {
    if (!package_) throw py::value_error("I/O operation on closed package");
    return package_;
  }

  std::shared_ptr<vorlex::Package> package_;
};

using Opened = std::pair<std::shared_ptr<NativePackage>, ErrorTuple>;

Opened Wrap(std::shared_ptr<vorlex::Package> package, const vorlex::Error& error) {
  if (!error.ok()) return {nullptr, AsTuple(error)};
  return {std::make_shared<NativePackage>(std::move(package)), std::nullopt};
}

Opened OpenPath(const std::string& path) {
  RefuseNul(path);
  std::unique_ptr<vorlex::Package> package;
  vorlex::Error error;
  {
    GilReleased unlocked;
    error = vorlex::Package::Open(path, package);
  }
  return Wrap(std::move(package), error);
}

// The package is read in the buffer where it is. The buffer's view is held
// as long as the package is, by whichever holder drops it last: the bytes
// stay, and a bytearray cannot be resized under the reads.
Opened OpenBytes(const py::buffer& data, const std::string& name) {
  RefuseNul(name);
  auto view = std::make_unique<py::buffer_info>(data.request());
  if (view->ndim > 1 || (view->ndim == 1 && view->strides[0] != view->itemsize)) {
    throw py::value_error("the package's bytes must be contiguous");
  }
  const std::string_view bytes(static_cast<const char*>(view->ptr),
                               static_cast<size_t>(view->size * view->itemsize));
  std::unique_ptr<vorlex::Package> package;
  vorlex::Error error;
  {
    GilReleased unlocked;
    error = vorlex::Package::OpenBytes(bytes, name, package);
  }
  if (!error.ok()) return Wrap(nullptr, error);
  // The view is released with the GIL held, wherever the last holder goes.
  return Wrap(std::shared_ptr<vorlex::Package>(package.release(),
                                               [held = view.release()](vorlex::Package* opened) {
                                                 delete opened;
                                                 py::gil_scoped_acquire locked;
                                                 delete held;
                                               }),
              error);
}

// read(count) of a file object, until it returns no bytes; an exception it
// raises is raised again once the copy has stopped.
Opened OpenReader(const py::object& read, const std::string& name) {
  RefuseNul(name);
  std::optional<py::error_already_set> raised;
  const vorlex::ByteSource source = [&](unsigned char* buffer, size_t count, size_t& got) {
    try {
      const py::bytes piece = read(count);  // the wrapper hands bytes
      const std::string_view bytes = piece;
      if (bytes.size() > count) {
        PyErr_SetString(PyExc_ValueError, "read() returned more bytes than were asked for");
        throw py::error_already_set();
      }
      std::memcpy(buffer, bytes.data(), bytes.size());
      got = bytes.size();
      return true;
    } catch (py::error_already_set& e) {
      raised = std::move(e);
      return false;
    } catch (const py::builtin_exception& e) {  // a conversion pybind11 refused
      e.set_error();
      raised = py::error_already_set();
      return false;
    }
  };
  std::unique_ptr<vorlex::Package> package;
  const vorlex::Error error = vorlex::Package::OpenFrom(source, name, package);
  if (raised) throw std::move(*raised);
  return Wrap(std::move(package), error);
}

}  // namespace

PYBIND11_MODULE(_vorlex, module) {
  module.doc() = "The native half of the vorlex package; use the vorlex module.";
  module.attr("__version__") = vorlex::Version();
  wordIteratorType = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&wordIteratorLayout));
  if (wordIteratorType == nullptr) throw py::error_already_set();
  module.add_object("WordIterator", reinterpret_cast<PyObject*>(wordIteratorType));
  py::class_<NativePart, std::shared_ptr<NativePart>>(module, "NativePart")
      .def("close", &NativePart::Close)
      .def("readinto", &NativePart::ReadInto)
      .def("read", &NativePart::Read)
      .def("tell", &NativePart::Position);
  py::class_<NativePackage, std::shared_ptr<NativePackage>>(module, "NativePackage")
      .def("close", &NativePackage::Close)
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

  mainThread =
      py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
  py::module_::import("os").attr("register_at_fork")(
      py::arg("after_in_child") = py::cpp_function([] {
        forks.fetch_add(1);
        mainThread = PyThread_get_thread_ident();
      }));
}
