#include "part_reader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "forks.h"
#include "gil.h"
#include "python_stop.h"

namespace vorlex::python {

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

NativePart::NativePart(std::shared_ptr<vorlex::Package> package, uint32_t part)
  : feed_(std::make_shared<PartFeed>(std::move(package), part)), forks_(forks.load()) {}

NativePart::~NativePart() {
  // In a child the feed's thread is not there to be stopped: left alone.
  if (forks_ != forks.load()) new std::shared_ptr<PartFeed>(std::move(feed_));
  Close();
}

void NativePart::Close() {
  if (forks_ != forks.load()) return;
  const std::shared_ptr<PartFeed> feed = std::move(feed_);
  if (!feed) return;
  GilReleased unlocked;
  feed->Stop();
}

std::pair<uint64_t, ErrorTuple> NativePart::Start() {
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

std::pair<size_t, ErrorTuple> NativePart::ReadInto(const py::buffer& buffer, bool fill) {
  py::buffer_info view = buffer.request(true);
  if (view.ndim > 1 || (view.ndim == 1 && view.strides[0] != view.itemsize)) {
    throw py::value_error("the buffer must be contiguous");
  }
  return Fill(static_cast<unsigned char*>(view.ptr),
              static_cast<size_t>(view.size * view.itemsize), fill);
}

std::pair<py::bytes, ErrorTuple> NativePart::Read(Py_ssize_t count, bool fill) {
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

uint64_t NativePart::Position() { return Feed()->position(); }

std::shared_ptr<PartFeed> NativePart::Feed() const {
  if (forks_ != forks.load()) throw std::runtime_error(kMadeBeforeFork);
  if (!feed_) throw py::value_error("I/O operation on closed file.");
  return feed_;
}

std::pair<size_t, ErrorTuple> NativePart::Fill(unsigned char* out, size_t count, bool fill) {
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

}  // namespace vorlex::python
