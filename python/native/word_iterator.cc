#include "word_iterator.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "error_tuple.h"
#include "forks.h"
#include "gil.h"
#include "python_stop.h"

namespace vorlex::python {

namespace {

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

}  // namespace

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

void AddWordIteratorType(py::module_& module) {
  wordIteratorType = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&wordIteratorLayout));
  if (wordIteratorType == nullptr) throw py::error_already_set();
  module.add_object("WordIterator", reinterpret_cast<PyObject*>(wordIteratorType));
}

}  // namespace vorlex::python
