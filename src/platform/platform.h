// The one seam between vorlex and its operating system.
//
// The operations keep the names, arguments and results of the Win32 calls the
// tool was designed around, so that the stages read the same on every system.
// Each OS has one implementation (SystemPlatform); tests use one that keeps
// files in memory and can fail any chosen call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlex {

// A legacy file handle: -1 marks a failed open, 0 in a handle slot means that
// no file is open. An implementation never hands out 0 for an open file.
using FileHandle = int32_t;
inline constexpr FileHandle kFileError = -1;  // HFILE_ERROR
inline constexpr FileHandle kNoFile = 0;

// Modes of _lopen.
inline constexpr int kOpenRead = 0;       // OF_READ
inline constexpr int kOpenReadWrite = 2;  // OF_READWRITE

// Result of _lread and _lwrite when the call itself failed.
inline constexpr uint32_t kTransferError = 0xFFFFFFFFu;
inline constexpr uint32_t kActiveCodePage = 0;     // CP_ACP
inline constexpr uint32_t kCompositeCheck = 0x200;  // WC_COMPOSITECHECK

// Result of GetFileAttributesA when nothing exists at the path.
inline constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;

class Platform {
 public:
  virtual ~Platform() = default;

  // Opens an existing regular file; kFileError on failure, also for a
  // directory or a pipe, which is refused without waiting for a writer.
  virtual FileHandle _lopen(const char* path, int mode) = 0;
  // Creates a new file or empties an existing one, open for writing;
  // kFileError on failure.
  virtual FileHandle _lcreat(const char* path, int attribute) = 0;
  // Reads up to count bytes, looping until count is done or the file ends.
  // Returns the count read, or kTransferError when the read failed.
  virtual uint32_t _lread(FileHandle file, void* buffer, uint32_t count) = 0;
  // Writes count bytes, looping until done. Returns the count written, which
  // is less than count (or kTransferError) when the write failed.
  virtual uint32_t _lwrite(FileHandle file, const void* buffer,
                           uint32_t count) = 0;
  // Moves to offset from the file start (origin 0). Returns the new position,
  // or -1. Positions are 64-bit so every unsigned 32-bit offset works.
  virtual int64_t _llseek(FileHandle file, int64_t offset, int origin) = 0;
  virtual void _lclose(FileHandle file) = 0;
  // The file's size in bytes, or -1 when it cannot be told.
  virtual int64_t GetFileSize(FileHandle file) = 0;
  // Cuts the file at its current position; false on failure.
  virtual bool SetEndOfFile(FileHandle file) = 0;

  // kInvalidFileAttributes when nothing (not even a dangling link) is there.
  virtual uint32_t GetFileAttributesA(const char* path) = 0;
  // Replaces the file at to with the file at from; false on failure.
  virtual bool MoveFileExA(const char* from, const char* to) = 0;
  // Removes a file; false on failure.
  virtual bool DeleteFileA(const char* path) = 0;
  // Creates the last component of path; false on failure.
  virtual bool CreateDirectoryA(const char* path) = 0;
  // Makes path the current directory; false on failure.
  virtual bool SetCurrentDirectoryA(const char* path) = 0;

  // Converts unitCount UTF-16LE code units (any alignment) to the active ANSI
  // code page (codePage 0) into out. flags kCompositeCheck composes a base
  // character and a following nonspacing mark where the code page has the
  // precomposed character. Unrepresentable characters are substituted, never
  // a failure. Returns the bytes written; 0 on failure, which includes a
  // unitCount or capacity of 0 and output that does not fit.
  virtual int WideCharToMultiByte(uint32_t codePage, uint32_t flags,
                                  const void* utf16le, int unitCount,
                                  char* out, int capacity) = 0;
  // The most bytes one UTF-16 code unit can become in the active ANSI code
  // page (1 or 2 for the legacy code pages, 3 for UTF-8).
  virtual uint32_t GetAnsiMaxCharSize() = 0;

  // Process heap; HeapAlloc returns null when the memory is not available.
  // HeapFree takes only pointers that HeapAlloc returned.
  virtual void* HeapAlloc(size_t bytes) = 0;
  virtual void HeapFree(void* block) = 0;

  // Writes to standard output; failures are ignored and leave the last error
  // code alone.
  virtual void WriteStandardOutput(const char* text, uint32_t count) = 0;

  // How many processors this process may run on (at least 1).
  virtual uint32_t GetProcessorCount() = 0;

  // The error code of the last failed operation (errno on POSIX), 0 if none.
  virtual uint32_t GetLastError() = 0;
};

// The implementation for the system the program was built for.
Platform& SystemPlatform();

}  // namespace vorlex
