/*
 * Bridges Python to the library: a call takes a hold on the package, runs the library with the GIL
 * released and, once the GIL is back, turns the outcome into Python objects and tuples. Calls
 * given a progress object run under a CallWatch, whose RaiseIfStopped comes before the error is
 * looked at, so an exception raised in Python wins over the library's error. The openers check
 * their strings, open the package and pass it through Wrap. OpenReader keeps the GIL throughout,
 * since its source calls Python's read.
 */
#include "native_package.h"

#include <pybind11/stl.h>

#include <cstring>
#include <new>
#include <optional>

#include "gil.h"
#include "python_stop.h"
#include "word_iterator.h"

namespace vorlex::python {

std::pair<py::object, ErrorTuple> NativePackage::Info() {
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
    // Named by index: the first part is da0, the second da1.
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
  // An empty name or languages leaves its key out of the dict, so callers can't count on either.
  if (!info.name.empty()) result["name"] = py::str(info.name);
  if (!info.languages.empty()) result["languages"] = info.languages;
  return {std::move(result), std::nullopt};
}

std::tuple<py::bytes, ErrorTuple, LossTuple> NativePackage::Xml(const std::string& charset, bool strict) {
  const std::shared_ptr<const vorlex::Package> package = Held();
  RefuseNul(charset);
  std::string text;
  vorlex::Error error;
  vorlex::Losses losses;
  {
    GilReleased unlocked;
    error = package->Xml(text, charset, losses, strict);
  }
  // The text and losses go back beside an error too; the text is bytes because the charset need
  // not be UTF-8.
  return {py::bytes(text), AsTuple(error), AsTuple(losses)};
}

std::pair<py::object, ErrorTuple> NativePackage::Part(uint32_t part, const py::object& progress) {
  const std::shared_ptr<const vorlex::Package> package = Held();
  CallWatch watch(progress);
  vorlex::Observer observer = watch.observer();
  py::object bytes;
  size_t size = 0;
  size_t filled = 0;
  bool unmade = false;  // no bytes could be had: the part stops at its first piece
  // Wraps the watch's own callback: the first report makes the bytes object from the total, and
  // reports are then passed on. The library runs with the GIL released, so it is taken for the
  // allocation alone and given up before told is called.
  observer.progressed = [&, told = std::move(observer.progressed)](uint64_t done,
                                                                     uint64_t total) {
    if (!bytes && !unmade) {
      GilTaken locked;
      // A total above PY_SSIZE_T_MAX would not fit the cast, so it counts as unmade.
      if (total <= PY_SSIZE_T_MAX) {
        bytes = py::reinterpret_steal<py::object>(
            PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(total)));
      }
      if (bytes) size = static_cast<size_t>(total);
      unmade = !bytes;
      // A failed allocation leaves a MemoryError set; it is cleared here because bad_alloc reports
      // the failure later.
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
          // filled never passes size, so the subtraction can't wrap: with size 10 and filled 8, a
          // piece of 3 is refused. When no bytes were made size is 0, so a piece with data is
          // refused before the copy.
          if (count > size - filled) return false;
          std::memcpy(PyBytes_AS_STRING(bytes.ptr()) + filled, data, count);
          filled += count;
          return true;
        },
        observer);
  }
  watch.RaiseIfStopped();
  if (!error.ok()) return {py::bytes(), AsTuple(error)};
  // The bytes were made uninitialised, so they are handed out only once filled to the end.
  if (unmade || filled != size) throw std::bad_alloc();
  // No size was reported and nothing arrived, so size and filled are both 0.
  if (!bytes) return {py::bytes(), std::nullopt};
  return {std::move(bytes), std::nullopt};
}

std::pair<std::shared_ptr<NativePart>, ErrorTuple> NativePackage::OpenPart(uint32_t part) {
  auto reader = std::make_shared<NativePart>(Held(), part);
  // Making the NativePart started its inflating thread; Start waits until the size is known or the
  // part has ended. On an error the local reader is destroyed at return, which stops and joins
  // that thread.
  const ErrorTuple error = reader->Start().second;
  if (error) return {nullptr, error};
  return {std::move(reader), std::nullopt};
}

std::pair<py::object, ErrorTuple> NativePackage::Words(const py::object& raise) {
  std::shared_ptr<vorlex::Package> package = Held();
  std::unique_ptr<vorlex::WordStream> words;
  vorlex::Error error;
  {
    GilReleased unlocked;
    error = package->Words(words);
  }
  if (!error.ok()) return {py::none(), AsTuple(error)};
  // The hold moves on with the stream instead of ending with this call.
  return {MakeWordIterator(std::move(package), std::move(words), raise), std::nullopt};
}

ErrorTuple NativePackage::Test(const py::object& progress) {
  const std::shared_ptr<const vorlex::Package> package = Held();
  vorlex::Error error;
  CallWatch watch(progress);
  {
    GilReleased unlocked;
    error = package->Test(watch.observer());
  }
  // Raising needs the GIL, hence after the scope that released it.
  watch.RaiseIfStopped();
  return AsTuple(error);
}

std::shared_ptr<vorlex::Package> NativePackage::Held() const {
  if (!package_) throw py::value_error("I/O operation on closed package");
  // A copy, so that Close() resetting the member while a call runs without the GIL can't free that
  // call's package.
  return package_;
}

std::tuple<py::bytes, ErrorTuple, LossTuple> NativePackage::Extract(
    const std::string& parent, bool raw, bool force, const std::string& charset, bool strict,
    const py::object& progress) {
  const std::shared_ptr<const vorlex::Package> package = Held();
  // Both strings are refused before the library is called, so a bad one extracts nothing.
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

namespace {

// On an error the package argument is ignored, so callers may pass null with it.
Opened Wrap(std::shared_ptr<vorlex::Package> package, const vorlex::Error& error) {
  if (!error.ok()) return {nullptr, AsTuple(error)};
  return {std::make_shared<NativePackage>(std::move(package)), std::nullopt};
}

}  // namespace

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

// The view is held by whichever holder drops the package last.
Opened OpenBytes(const py::buffer& data, const std::string& name) {
  RefuseNul(name);
  // Owned here until the deleter below takes it, so an early throw or a failed open still releases
  // the view.
  auto view = std::make_unique<py::buffer_info>(data.request());
  // A memoryview of bytes sliced [::2] has itemsize 1 but stride 2: its bytes have gaps and can't
  // be read as one run.
  if (view->ndim > 1 || (view->ndim == 1 && view->strides[0] != view->itemsize)) {
    throw py::value_error("the package's bytes must be contiguous");
  }
  // size counts items, not bytes: 10 items of 4 bytes make a 40-byte view.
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
                                                 // The package goes first, as it reads from the
                                                 // view's memory, and without needing the GIL, which
                                                 // is taken only for the view.
                                                 delete opened;
                                                 py::gil_scoped_acquire locked;
                                                 delete held;
                                               }),
              error);
}

Opened OpenReader(const py::object& read, const std::string& name) {
  RefuseNul(name);
  std::optional<py::error_already_set> raised;
  // Exceptions are caught in here and kept in raised, so none unwinds through the library; false
  // tells it to stop.
  const vorlex::ByteSource source = [&](unsigned char* buffer, size_t count, size_t& got) {
    try {
      const py::bytes piece = read(count);  // the wrapper hands bytes
      const std::string_view bytes = piece;
      // Checked before the copy, since buffer has room for count bytes only.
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
      // Turned into a Python error first, so that raised can hold both kinds.
      e.set_error();
      raised = py::error_already_set();
      return false;
    }
  };
  std::unique_ptr<vorlex::Package> package;
  const vorlex::Error error = vorlex::Package::OpenFrom(source, name, package);
  // Comes before Wrap: the exception from read is the cause, and the library's error only its
  // result.
  if (raised) throw std::move(*raised);
  return Wrap(std::move(package), error);
}

}  // namespace vorlex::python
