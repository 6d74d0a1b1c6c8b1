// Win32 implementation of the platform seam: the legacy file calls of
// kernel32, the process heap and the console, as the tool was designed on.
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace vorlex {
namespace {

// An HFILE is a kernel handle held in an int, so widening it through intptr_t gives a HANDLE that
// the newer file calls accept.
HANDLE AsHandle(FileHandle file) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file));
}

// Wraps the kernel32 calls behind Platform's signatures. Calls inside a method need the leading
// "::", since the plain name would find the member and recurse. Failure values are translated to
// Platform's, and lastError_ keeps the code that goes with them.
class Win32Platform final : public Platform {
 public:
  FileHandle _lopen(const char* path, int mode) override {
    const HFILE file = ::_lopen(path, mode == kOpenReadWrite ? OF_READWRITE : OF_READ);
    return file == HFILE_ERROR ? Fail(kFileError) : file;
  }

  FileHandle _lcreat(const char* path, int attribute) override {
    const HFILE file = ::_lcreat(path, attribute);
    return file == HFILE_ERROR ? Fail(kFileError) : file;
  }

  uint32_t _lread(FileHandle file, void* buffer, uint32_t count) override {
    auto* bytes = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
      const UINT got = ::_lread(file, bytes + done, Chunk(count - done));
      // HFILE_ERROR is -1, or 0xFFFFFFFF as a UINT. Chunk caps a request at 0x40000000, so a real
      // byte count cannot be mistaken for it.
      if (got == static_cast<UINT>(HFILE_ERROR)) return Fail(kTransferError);
      if (got == 0) break;  // end of file
      done += got;
    }
    return done;
  }

  uint32_t _lwrite(FileHandle file, const void* buffer, uint32_t count) override {
    const auto* bytes = static_cast<const char*>(buffer);
    uint32_t done = 0;
    // With a count of 0 the loop makes no call, which matters because the system's _lwrite
    // truncates or extends the file when given zero bytes.
    while (done < count) {
      const UINT put = ::_lwrite(file, bytes + done, Chunk(count - done));
      if (put == static_cast<UINT>(HFILE_ERROR) || put == 0) {
        // A failure after some progress returns the bytes written so far, so a result below count
        // is the caller's sign to look at GetLastError.
        return Fail(done == 0 ? kTransferError : done);
      }
      done += put;
    }
    return done;
  }

  int64_t _llseek(FileHandle file, int64_t offset, int origin) override {
    // _llseek takes a signed 32-bit offset; offsets of 2 GiB and more go
    // through SetFilePointerEx so that every unsigned 32-bit offset works.
    if (offset >= 0 && offset <= 0x7FFFFFFF) {
      const LONG at = ::_llseek(file, static_cast<LONG>(offset), origin);
      return at == HFILE_ERROR ? Fail(int64_t{-1}) : at;
    }
    LARGE_INTEGER distance, position;
    distance.QuadPart = offset;
    // An offset of 0xC0000000 stays positive in 64 bits, where a LONG would turn it into
    // -0x40000000. Origins 0, 1 and 2 equal FILE_BEGIN, FILE_CURRENT and FILE_END, so origin
    // passes unchanged.
    if (!::SetFilePointerEx(AsHandle(file), distance, &position, origin)) {
      return Fail(int64_t{-1});
    }
    return position.QuadPart;
  }

  void _lclose(FileHandle file) override { ::_lclose(file); }

  int64_t GetFileSize(FileHandle file) override {
    LARGE_INTEGER size;
    return ::GetFileSizeEx(AsHandle(file), &size) ? size.QuadPart : Fail(int64_t{-1});
  }

  bool SetEndOfFile(FileHandle file) override {
    return ::SetEndOfFile(AsHandle(file)) || Fail(false);
  }

  uint32_t GetFileAttributesA(const char* path) override {
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes == INVALID_FILE_ATTRIBUTES ? Fail(kInvalidFileAttributes) : attributes;
  }

  bool MoveFileExA(const char* from, const char* to) override {
    // Without this flag the move fails when the target exists. Moves to another volume still fail,
    // since copying is not enabled.
    return ::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) || Fail(false);
  }

  bool DeleteFileA(const char* path) override { return ::DeleteFileA(path) || Fail(false); }

  bool CreateDirectoryA(const char* path) override {
    return ::CreateDirectoryA(path, nullptr) || Fail(false);
  }

  bool SetCurrentDirectoryA(const char* path) override {
    return ::SetCurrentDirectoryA(path) || Fail(false);
  }

  int WideCharToMultiByte(uint32_t codePage, uint32_t flags, const void* utf16le,
                          int unitCount, char* out, int capacity) override {
    // A capacity of 0 would ask for the length instead of converting.
    if (unitCount <= 0 || capacity <= 0) {
      // No system call has failed here, so the code is set directly; Fail would pick up an
      // unrelated earlier one.
      lastError_ = ERROR_INVALID_PARAMETER;
      return 0;
    }
    // The text may start at an odd address inside a record.
    const auto* units = static_cast<const wchar_t*>(utf16le);
    if (reinterpret_cast<uintptr_t>(utf16le) % alignof(wchar_t) != 0) {
      // The buffer is a member so that its storage is reused between calls. An aligned text skips
      // the copy and is read where it lies.
      aligned_.resize(static_cast<size_t>(unitCount));
      std::memcpy(aligned_.data(), utf16le, 2 * static_cast<size_t>(unitCount));
      units = aligned_.data();
    }
    // Code pages such as UTF-8 take no flags: composition is left out there.
    const UINT page = codePage == kActiveCodePage ? CP_ACP : codePage;
    const DWORD allowed = AcceptsFlags() ? flags : 0;
    // Both default-character arguments stay null because the call rejects them for UTF-8. The
    // count is positive here, so no terminating zero is expected or written.
    const int written = ::WideCharToMultiByte(page, allowed, units, unitCount, out, capacity,
                                              nullptr, nullptr);
    return written != 0 ? written : Fail(0);
  }

  uint32_t GetAnsiMaxCharSize() override {
    CPINFO info;
    // If the code page cannot be queried, 4 errs on the large side, so a buffer sized from it is
    // too big rather than too small.
    return ::GetCPInfo(CP_ACP, &info) ? info.MaxCharSize : 4;
  }

  void* HeapAlloc(size_t bytes) override {
    void* block = ::HeapAlloc(::GetProcessHeap(), 0, bytes == 0 ? 1 : bytes);
    // The system's HeapAlloc does not set the last error code, so Fail would record a stale one.
    if (block == nullptr) lastError_ = ERROR_NOT_ENOUGH_MEMORY;
    return block;
  }

  void HeapFree(void* block) override { ::HeapFree(::GetProcessHeap(), 0, block); }

  void WriteStandardOutput(const char* text, uint32_t count) override {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    while (count > 0) {
      DWORD written = 0;
      if (!::WriteFile(output, text, count, &written, nullptr) || written == 0) break;
      text += written;
      count -= written;
    }
  }

  uint32_t GetProcessorCount() override {
    DWORD_PTR process = 0, system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 1;
    uint32_t count = 0;
    // Each step clears the lowest set bit, so the loop runs once per allowed processor: 1011
    // becomes 1010, 1000, then 0, which counts 3.
    for (; process != 0; process &= process - 1) ++count;
    return count > 0 ? count : 1;
  }

  uint32_t GetLastError() override { return lastError_; }

 private:
  // Keeps the system's last error code as the last failed operation's.
  template <typename T>
  T Fail(T result) {
    // Must run straight after the failed call, since another system call in between may replace
    // the thread's error code.
    lastError_ = ::GetLastError();
    return result;
  }

  static UINT Chunk(uint32_t left) { return left < 0x40000000u ? left : 0x40000000u; }

  // For the code pages listed here the conversion fails with ERROR_INVALID_FLAGS when given
  // composition flags. The answer is for the active code page, asked anew at each call.
  static bool AcceptsFlags() {
    const UINT page = ::GetACP();
    return page != CP_UTF8 && page != CP_UTF7 && page != 54936 && page != 50220 &&
           page != 50221 && page != 50222 && page != 50225 && page != 50227 &&
           page != 50229 && page != 52936 && !(page >= 57002 && page <= 57011) &&
           page != 42;
  }

  uint32_t lastError_ = 0;
  std::vector<wchar_t> aligned_;
};

}  // namespace

Platform& SystemPlatform() {
  // Built on the first call and kept until the process ends, so owners can hold a plain pointer to
  // it.
  static Win32Platform platform;
  return platform;
}

}  // namespace vorlex
