// The Python module's native half (vorlex._vorlex): the library's calls,
// with the GIL released while they read, inflate and convert. Errors come
// back as (kind, message, code) tuples; vorlex/__init__.py raises them.
// Misuse (a closed package, a NUL in a name) raises ValueError here.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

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

  // The next words and, once the stream has failed, its error; an empty
  // list without an error is the end.
  std::pair<py::list, ErrorTuple> Next() {
    std::lock_guard<std::mutex> taking(taking_);  // one Python thread at a time
    if (current_.last) return {py::list(), std::nullopt};
    {
      GilReleased unlocked;
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !ready_.empty(); });
      spare_.push_back(std::move(current_));
      current_ = std::move(ready_.front());
      ready_.pop_front();
    }
    changed_.notify_all();
    // The filler reads the stream no more once it handed over the last batch.
    const ErrorTuple error = current_.last ? AsTuple(words_->error()) : std::nullopt;
    if (current_.ends.empty()) return {py::list(), error};
    py::list batch(current_.ends.size());
    size_t start = 0;
    for (size_t i = 0; i < current_.ends.size(); ++i) {
      PyObject* word = PyUnicode_DecodeUTF8(current_.text.data() + start,
                                            static_cast<Py_ssize_t>(current_.ends[i] - start),
                                            "strict");
      if (word == nullptr) throw py::error_already_set();
      PyList_SET_ITEM(batch.ptr(), static_cast<Py_ssize_t>(i), word);
      start = current_.ends[i];
    }
    return {std::move(batch), error};
  }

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
  std::mutex taking_;
  // Under mutex_: the batches read ahead, in order, and buffers to use again.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> ready_;
  std::vector<Batch> spare_;
  bool stopped_ = false;
  Batch current_;  // Python's, under taking_
  std::thread filler_;  // last: starts once everything it uses is made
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

  std::pair<py::bytes, ErrorTuple> Part(uint32_t part) {
    const std::shared_ptr<const vorlex::Package> package = Held();
    std::string bytes;
    vorlex::Error error;
    {
      GilReleased unlocked;
      error = package->Part(part, bytes);
    }
    return {py::bytes(bytes), AsTuple(error)};
  }

  std::pair<std::shared_ptr<WordBatches>, ErrorTuple> Words() {
    std::shared_ptr<vorlex::Package> package = Held();
    std::unique_ptr<vorlex::WordStream> words;
    vorlex::Error error;
    {
      GilReleased unlocked;
      error = package->Words(words);
    }
    if (!error.ok()) return {nullptr, AsTuple(error)};
    return {std::make_shared<WordBatches>(std::move(package), std::move(words)), std::nullopt};
  }

  ErrorTuple Test() {
    const std::shared_ptr<const vorlex::Package> package = Held();
    vorlex::Error error;
    {
      GilReleased unlocked;
      error = package->Test();
    }
    return AsTuple(error);
  }

  std::tuple<py::bytes, ErrorTuple, LossTuple> Extract(const std::string& parent, bool raw,
                                                       bool force, const std::string& charset,
                                                       bool strict) {
    const std::shared_ptr<const vorlex::Package> package = Held();
    RefuseNul(parent);
    RefuseNul(charset);
    std::string directory;
    vorlex::Error error;
    vorlex::Losses losses;
    {
      GilReleased unlocked;
      error = package->Extract(parent, directory,
                               {.raw = raw, .force = force, .charset = charset, .strict = strict},
                               losses);
    }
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
  py::class_<WordBatches, std::shared_ptr<WordBatches>>(module, "WordBatches")
      .def("next", &WordBatches::Next);
  py::class_<NativePackage, std::shared_ptr<NativePackage>>(module, "NativePackage")
      .def("close", &NativePackage::Close)
      .def("info", &NativePackage::Info)
      .def("xml", &NativePackage::Xml)
      .def("part", &NativePackage::Part)
      .def("words", &NativePackage::Words)
      .def("test", &NativePackage::Test)
      .def("extract", &NativePackage::Extract);
  module.def("open_path", &OpenPath);
  module.def("open_bytes", &OpenBytes);
  module.def("open_reader", &OpenReader);
}
