// Telling a link at a name from what it leads to, as Windows and wine show
// one. Windows opens a link itself when asked (FILE_FLAG_OPEN_REPARSE_POINT)
// and marks it as a reparse point. wine keeps a link as a Unix symbolic link
// and follows it whatever it is asked: it marks a link to a directory only in
// the attributes its path has, a link to a file nowhere, and names an open
// file by the path of what the link led to.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace vorlex {

// The error a link at an output name is refused with, as POSIX refuses one
// with ELOOP: the code Windows gives for a name it cannot resolve through
// links, which libraries that map Windows codes to errno take for ELOOP.
constexpr DWORD kLinkRefused = ERROR_CANT_RESOLVE_FILENAME;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle needed only for a look-up, closed when it goes.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ~ScopedHandle() {
    if (ok()) ::CloseHandle(handle_);
  }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Whether what a handle opened with FILE_FLAG_OPEN_REPARSE_POINT holds is a
// link: a reparse point that stands for another name (a symbolic link, a
// junction, a WSL link). Other reparse points, such as cloud placeholders
// and deduplicated files, hold the file's own data and count as the file.
bool IsLink(const FILE_ATTRIBUTE_TAG_INFO& info);

// What stands at a path, a link there counting as itself.
enum class NameKind { kNothing, kFile, kDirectory, kLink };
NameKind KindAt(const std::wstring& path);

// Whether file, opened by name in directory, is the file of that name and
// not one that a link there led to; true when the system cannot tell.
bool OpenedByItsName(HANDLE file, HANDLE directory, std::wstring_view name);

}  // namespace vorlex
