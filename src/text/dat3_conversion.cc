#include "text/dat3_conversion.h"

#include <cstring>
#include <memory>
#include <string>

#include "console/report.h"
#include "console/texts.h"
#include "package/little_endian.h"
#include "platform/owned.h"
#include "text/convert_wide.h"

namespace vorlex {
namespace {

constexpr uint32_t kHeaderBytes = 8;
constexpr uint32_t kMaxTextLength = 0x100000;
// Room for a whole record and a large read ahead, so that reading costs one
// system call per megabyte rather than several per record.
constexpr uint32_t kInputSize = 2 * kMaxTextLength + kHeaderBytes;
// Converted texts collect up to this much before they are written.
constexpr uint32_t kOutputBatch = 2 * kMaxTextLength;

enum class Io { kOk, kShort, kReadFailed, kSeekFailed, kWriteFailed };

// A window over the dat3 file that hands out records. When the file is also
// being written (in place), every read first seeks back to where it stopped.
class RecordReader {
 public:
  RecordReader(Platform& platform, FileHandle file, unsigned char* buffer,
               bool seekBeforeRead)
      : platform_(platform), file_(file), buffer_(buffer),
        seekBeforeRead_(seekBeforeRead) {}

  // Makes count bytes from offset() on available at data().
  Io Require(uint32_t count) {
    if (end_ - begin_ >= count) return Io::kOk;
    if (atEnd_) return Io::kShort;
    std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    while (end_ < count && !atEnd_) {
      const uint64_t readAt = offset_ + end_;
      if (seekBeforeRead_ &&
          platform_._llseek(file_, static_cast<int64_t>(readAt), 0) !=
              static_cast<int64_t>(readAt)) {
        return Io::kSeekFailed;
      }
      const uint32_t wanted = kInputSize - end_;
      const uint32_t got = platform_._lread(file_, buffer_ + end_, wanted);
      if (got == kTransferError) return Io::kReadFailed;
      atEnd_ = got < wanted;  // reads stop short only at the end of the file
      end_ += got;
    }
    return end_ - begin_ >= count ? Io::kOk : Io::kShort;
  }

  const unsigned char* data() const { return buffer_ + begin_; }
  uint64_t offset() const { return offset_; }
  void Consume(uint32_t count) {
    begin_ += count;
    offset_ += count;
  }

 private:
  Platform& platform_;
  FileHandle file_;
  unsigned char* buffer_;
  bool seekBeforeRead_;
  uint32_t begin_ = 0;  // buffer_[begin_] is the file's byte at offset_
  uint32_t end_ = 0;
  uint64_t offset_ = 0;
  bool atEnd_ = false;
};

// Collects converted texts and writes them out in batches.
class TextWriter {
 public:
  TextWriter(Platform& platform, FileHandle file, unsigned char* buffer,
             uint64_t size, bool seekBeforeWrite)
      : platform_(platform), file_(file), buffer_(buffer), size_(size),
        seekBeforeWrite_(seekBeforeWrite) {}

  uint64_t position() const { return written_ + pending_; }
  unsigned char* room() { return buffer_ + pending_; }
  uint64_t roomSize() const { return size_ - pending_; }
  void Add(uint32_t count) { pending_ += count; }

  Io Flush() {
    if (pending_ == 0) return Io::kOk;
    if (seekBeforeWrite_ &&
        platform_._llseek(file_, static_cast<int64_t>(written_), 0) !=
            static_cast<int64_t>(written_)) {
      return Io::kSeekFailed;
    }
    if (platform_._lwrite(file_, buffer_, pending_) != pending_) {
      return Io::kWriteFailed;
    }
    written_ += pending_;
    pending_ = 0;
    return Io::kOk;
  }

 private:
  Platform& platform_;
  FileHandle file_;
  unsigned char* buffer_;
  uint64_t size_;
  bool seekBeforeWrite_;
  uint64_t written_ = 0;
  uint32_t pending_ = 0;
};

// The new file that takes the dat3 file's place; removed unless kept.
class ReplacementFile {
 public:
  ReplacementFile(Platform& platform, std::string name)
      : platform_(platform), name_(std::move(name)),
        file_(platform, platform._lcreat(name_.c_str(), 0)) {}
  ~ReplacementFile() {
    file_.Close();
    if (!kept_ && !file_.failed()) platform_.DeleteFileA(name_.c_str());
  }
  bool failed() const { return file_.failed(); }
  FileHandle get() const { return file_.get(); }
  void Close() { file_.Close(); }
  const char* name() const { return name_.c_str(); }
  void Keep() { kept_ = true; }

 private:
  Platform& platform_;
  std::string name_;
  OpenFile file_;
  bool kept_ = false;
};

template <typename... Arguments>
bool Dat3Fails(Platform& platform, const char* message, Arguments... arguments) {
  ReportFailure(platform, kErrorCodeLine, message, arguments...);
  return false;
}

const char* IoMessage(Io io) {
  switch (io) {
    case Io::kSeekFailed: return kDat3SeekMessage;
    case Io::kWriteFailed: return kDat3WriteMessage;
    default: return kDat3ReadMessage;
  }
}

}  // namespace

bool ConvertDat3File(Platform& platform, const char* fileName) {
  const uint32_t maxCharSize = platform.GetAnsiMaxCharSize();
  const bool inPlace = maxCharSize <= 2;
  const uint64_t largestText = uint64_t{kMaxTextLength / 2} * maxCharSize;

  // Released in reverse: the files, then the output buffer, then the input.
  HeapBlock input(platform, kInputSize);
  HeapBlock output(platform, kOutputBatch + largestText);
  OpenFile dat3(platform, platform._lopen(fileName, kOpenReadWrite));
  if (!input || !output) return Dat3Fails(platform, kNotEnoughMemoryMessage);
  if (dat3.failed()) return Dat3Fails(platform, kDat3OpenMessage);

  std::unique_ptr<ReplacementFile> replacement;
  if (!inPlace) {
    // "<base>.tmp": as long as the dat3 name, so it fits wherever that does.
    std::string name(fileName, std::strlen(fileName) - 3);
    replacement = std::make_unique<ReplacementFile>(platform, name + "tmp");
    if (replacement->failed()) return Dat3Fails(platform, kDat3CreateMessage);
  }

  RecordReader reader(platform, dat3.get(), input.get(), inPlace);
  TextWriter writer(platform, inPlace ? dat3.get() : replacement->get(),
                    output.get(), kOutputBatch + largestText, inPlace);

  // In place, what was converted goes to the file before the report, so that
  // the file starts with every text converted so far.
  auto fail = [&](const char* message, auto... arguments) {
    if (inPlace) {
      if (const Io io = writer.Flush(); io != Io::kOk) {
        return Dat3Fails(platform, IoMessage(io));
      }
    }
    return Dat3Fails(platform, message, arguments...);
  };

  for (;;) {
    const uint32_t recordAt = static_cast<uint32_t>(reader.offset());
    Io io = reader.Require(kHeaderBytes);
    if (io == Io::kShort) break;
    if (io != Io::kOk) return fail(IoMessage(io));
    const uint32_t l0 = LoadLe32(reader.data());
    const uint32_t l1 = LoadLe32(reader.data() + 4);
    const uint32_t length = l0 * l1;
    if (length == 0) break;
    if (length > kMaxTextLength) return fail(kDat3TooLongMessage, l0, l1);

    io = reader.Require(kHeaderBytes + length);
    if (io == Io::kSeekFailed) return fail(kDat3SeekMessage);
    if (io != Io::kOk) {
      return fail(kDat3TextReadMessage, static_cast<uint32_t>(writer.position()),
                  recordAt);
    }
    const uint64_t capacity = uint64_t{length / 2} * maxCharSize;
    if (writer.roomSize() < capacity) {
      if (io = writer.Flush(); io != Io::kOk) return Dat3Fails(platform, IoMessage(io));
    }
    const uint32_t converted = ConvertWideToAnsi(
        platform, reader.data() + kHeaderBytes, length, writer.room(), capacity);
    reader.Consume(kHeaderBytes + length);
    if (converted == 0) {
      return fail(kDat3ConvertMessage, static_cast<uint32_t>(writer.position()),
                  static_cast<uint32_t>(reader.offset()));
    }
    writer.Add(converted);
  }

  if (const Io io = writer.Flush(); io != Io::kOk) {
    return Dat3Fails(platform, IoMessage(io));
  }
  if (inPlace) {
    const int64_t end = static_cast<int64_t>(writer.position());
    if (platform._llseek(dat3.get(), end, 0) != end) {
      return Dat3Fails(platform, kDat3SeekMessage);
    }
    // Stale record bytes behind the text would be reported as success.
    if (!platform.SetEndOfFile(dat3.get())) return Dat3Fails(platform, kDat3CutMessage);
    return true;
  }
  replacement->Close();
  dat3.Close();
  if (!platform.MoveFileExA(replacement->name(), fileName)) {
    return Dat3Fails(platform, kDat3ReplaceMessage);
  }
  replacement->Keep();
  return true;
}

}  // namespace vorlex
