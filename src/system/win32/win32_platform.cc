// Win32 implementation of the platform seam: file calls with explicit
// offsets, the process heap, the console and the active ANSI code
// page. Paths and messages are UTF-8 inside the program and go to the
// system's wide calls, so that any name Windows can store works.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <memory>
#include <string>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <map>
#include <vector>

#include "platform/platform.h"
#include "base/code_page_label.h"
#include "base/escaped_utf8.h"
#include "base/utf16_units.h"
#include "base/wide_names.h"
#include "system/win32/win32_links.h"
#include "system/temporary_name.h"
#include "system/win32/win32_text_converter.h"

// ntdll's own read and write, which take the offset apart from any
// OVERLAPPED; mingw-w64's winternl.h leaves them out.
extern "C" {
NTSTATUS NTAPI NtReadFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc, PVOID apcContext,
                          PIO_STATUS_BLOCK status, PVOID buffer, ULONG length,
                          PLARGE_INTEGER offset, PULONG key);
NTSTATUS NTAPI NtWriteFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc, PVOID apcContext,
                           PIO_STATUS_BLOCK status, const VOID* buffer, ULONG length,
                           PLARGE_INTEGER offset, PULONG key);
}

namespace vorlex {
namespace {

Status LastError() { return Status::Failure(::GetLastError()); }

std::atomic<int> interruptSignal{0};

// Ctrl-C and Ctrl-Break ask the run to stop at its next block; pressed
// again, the default handler ends the process at once.
BOOL WINAPI NoteInterrupt(DWORD event) {
  int signal = 0;
  if (event == CTRL_C_EVENT) signal = SIGINT;
  if (event == CTRL_BREAK_EVENT) signal = SIGBREAK;
  int none = 0;
  return signal != 0 && interruptSignal.compare_exchange_strong(none, signal);
}

// The class that deletes with POSIX semantics, which mingw-w64's header
// names only for a Windows version number that is never reached.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

// A read or write moves at most a DWORD (a ULONG for ntdll) per call.
DWORD Chunk(size_t left) { return left < 0x40000000u ? static_cast<DWORD>(left) : 0x40000000u; }

// The file LockDirectory holds inside an output directory: hidden, and no
// output's name, which ends in ".xml" or ".da0" to ".da3".
constexpr wchar_t kLockName[] = L".vorlex.lock";

constexpr NTSTATUS kPending = 0x00000103;       // STATUS_PENDING
constexpr NTSTATUS kEndOfFile = 0xC0000011;     // STATUS_END_OF_FILE
constexpr NTSTATUS kUnsuccessful = 0xC0000001;  // STATUS_UNSUCCESSFUL

// ReadFile and WriteFile given an OVERLAPPED for its offset also post a
// completion for it, a round trip to wine's server on every call; ntdll's
// calls take the offset alone. A handle opened for overlapped I/O finishes
// later: its own signal says when.
NTSTATUS Finished(HANDLE handle, NTSTATUS status, const IO_STATUS_BLOCK& io) {
  if (status != kPending) return status;
  if (::WaitForSingleObject(handle, INFINITE) != WAIT_OBJECT_0) return kUnsuccessful;
  return io.Status;
}

Status NtFailure(NTSTATUS status) { return Status::Failure(::RtlNtStatusToDosError(status)); }

// Starts an ntdll read or write at offset through call(io, at) and waits
// for it; moved is how many bytes it moved.
template <typename Call>
NTSTATUS AtOffset(HANDLE handle, uint64_t offset, size_t& moved, Call call) {
  IO_STATUS_BLOCK io = {};
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  const NTSTATUS status = Finished(handle, call(io, at), io);
  moved = status >= 0 ? io.Information : 0;
  return status;
}

NTSTATUS ReadOnce(HANDLE handle, uint64_t offset, void* buffer, DWORD count, size_t& read) {
  return AtOffset(handle, offset, read, [&](IO_STATUS_BLOCK& io, LARGE_INTEGER& at) {
    return NtReadFile(handle, nullptr, nullptr, nullptr, &io, buffer, count, &at, nullptr);
  });
}

NTSTATUS WriteOnce(HANDLE handle, uint64_t offset, const void* data, DWORD count,
                   size_t& written) {
  return AtOffset(handle, offset, written, [&](IO_STATUS_BLOCK& io, LARGE_INTEGER& at) {
    return NtWriteFile(handle, nullptr, nullptr, nullptr, &io, data, count, &at, nullptr);
  });
}

Status WriteLoop(HANDLE handle, const char* bytes, size_t count) {
  while (count > 0) {
    DWORD written = 0;
    if (!::WriteFile(handle, bytes, Chunk(count), &written, nullptr)) return LastError();
    if (written == 0) return Status::Failure(ERROR_WRITE_FAULT);
    bytes += written;
    count -= written;
  }
  return Status::Ok();
}

std::wstring Wide(std::string_view text) {
  const std::u16string units = WideFromUtf8(text);
  return std::wstring(units.begin(), units.end());
}

std::string Utf8(const wchar_t* text, size_t length) {
  return Utf8FromWide(std::u16string(text, text + length));
}

Status WriteConsoleLoop(HANDLE handle, const std::wstring& text) {
  const wchar_t* units = text.data();
  size_t left = text.size();
  while (left > 0) {
    // Bounded calls that never end between the halves of a surrogate pair.
    DWORD chunk = left < 8192 ? static_cast<DWORD>(left) : 8192;
    if (chunk < left && IsLeadSurrogate(units[chunk - 1])) --chunk;
    DWORD written = 0;
    if (!::WriteConsoleW(handle, units, chunk, &written, nullptr)) return LastError();
    if (written == 0) return Status::Failure(ERROR_WRITE_FAULT);
    units += written;
    left -= written;
  }
  return Status::Ok();
}

// The cells a console gives a character, by the system's own character
// types (ICU is not part of this build): two for what it calls fullwidth or
// ideographic, none for a nonspacing mark.
uint32_t CellsOf(const std::u16string& units) {
  WORD types[2] = {};
  const auto* wide = reinterpret_cast<const wchar_t*>(units.data());
  if (units.size() > 2 ||
      !::GetStringTypeW(CT_CTYPE3, wide, static_cast<int>(units.size()), types)) {
    return 1;
  }
  if ((types[0] & (C3_FULLWIDTH | C3_IDEOGRAPH)) != 0) return 2;
  if ((types[0] & C3_NONSPACING) != 0) return 0;
  return 1;
}

// Holds an SRW lock exclusively for its scope.
class HeldLock {
 public:
  explicit HeldLock(SRWLOCK& lock) : lock_(lock) { ::AcquireSRWLockExclusive(&lock_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock() { ::ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK& lock_;
};

class Win32Platform final : public Platform {
 public:
  Status OpenForRead(const std::string& path, File& file) override {
    return Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, file);
  }

  // Read with ReadFile, never through the C library's text mode: the bytes
  // are the package's as they are.
  Status OpenStandardInput(File& file, bool& inPlace) override {
    inPlace = false;
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (input == INVALID_HANDLE_VALUE) return LastError();
    if (input == nullptr) return Status::Failure(ERROR_INVALID_HANDLE);
    // A file read from elsewhere than its start is copied from there.
    LARGE_INTEGER zero = {}, at = {};
    if (::GetFileType(input) != FILE_TYPE_DISK ||
        !::SetFilePointerEx(input, zero, &at, FILE_CURRENT) || at.QuadPart != 0) {
      return Status::Ok();
    }
    // A handle of its own, so that closing the package leaves standard input
    // open.
    HANDLE own = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), input, ::GetCurrentProcess(), &own, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
      return LastError();
    }
    file = File(*this, reinterpret_cast<intptr_t>(own));
    inPlace = true;
    return Status::Ok();
  }

  Status ReadStandardInput(void* buffer, size_t count, size_t& got) override {
    got = 0;
    if (interruptSignal.load() != 0) return Status::Failure(ERROR_OPERATION_ABORTED);
    DWORD read = 0;
    if (!::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, Chunk(count), &read, nullptr)) {
      // The writing end of a pipe closed: the end of the input.
      if (::GetLastError() == ERROR_BROKEN_PIPE) return Status::Ok();
      return LastError();
    }
    got = read;
    return Status::Ok();
  }

  // Deleted by the system once its last handle closes, as the process ends
  // too, however it ends.
  Status CreateUnnamedTemporary(File& file) override {
    const DWORD needed = ::GetTempPathW(0, nullptr);
    if (needed == 0) return LastError();
    std::wstring directory(needed, L'\0');
    const DWORD length = ::GetTempPathW(needed, directory.data());
    if (length == 0) return LastError();
    if (length >= needed) return Status::Failure(ERROR_INSUFFICIENT_BUFFER);
    directory.resize(length);
    for (int attempt = 0;; ++attempt) {
      const std::wstring path = directory + Wide(TemporaryName("vorlex-", RandomBits()));
      const HANDLE handle = ::CreateFileW(
          path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
          nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        file = File(*this, reinterpret_cast<intptr_t>(handle));
        return Status::Ok();
      }
      if (::GetLastError() != ERROR_FILE_EXISTS || attempt == 99) return LastError();
    }
  }

  Status Create(const Directory& directory, const std::string& name, File& file) override {
    const std::wstring wideName = Wide(name);
    const std::wstring path = PathIn(directory, wideName);
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
      const Status removed = RemoveAt(directory, wideName, AtALink::kRefuse);
      if (!removed.ok() && removed.code() != ERROR_FILE_NOT_FOUND) return removed;
    }
    // Whatever appears at the name meanwhile is refused, never written into.
    return CreateNew(path, file);
  }

  Status CreateTemporary(const Directory& directory, const std::string& prefix, File& file,
                         std::string& name) override {
    for (int attempt = 0;; ++attempt) {
      name = TemporaryName(prefix, RandomBits());
      const Status created = CreateNew(PathIn(directory, name), file);
      if (created.ok() || created.code() != ERROR_FILE_EXISTS || attempt == 99) return created;
    }
  }

  // A file deleted on close cannot be given a name again, so the caller
  // names a temporary one.
  Status CreateUnnamedIn(const Directory&, File&) override {
    return Status::Failure(ERROR_NOT_SUPPORTED);
  }

  Status ReadAt(const File& file, uint64_t offset, void* buffer, size_t count,
                size_t& got) override {
    auto* bytes = static_cast<char*>(buffer);
    got = 0;
    while (got < count) {
      size_t read = 0;
      const NTSTATUS status =
          ReadOnce(HandleOf(file), offset + got, bytes + got, Chunk(count - got), read);
      if (status == kEndOfFile) break;
      if (status < 0) return NtFailure(status);
      if (read == 0) break;  // end of file
      got += read;
    }
    return Status::Ok();
  }

  Status WriteAt(const File& file, uint64_t offset, const void* data, size_t count) override {
    const auto* bytes = static_cast<const char*>(data);
    while (count > 0) {
      size_t written = 0;
      const NTSTATUS status = WriteOnce(HandleOf(file), offset, bytes, Chunk(count), written);
      if (status < 0) return NtFailure(status);
      if (written == 0) return Status::Failure(ERROR_WRITE_FAULT);
      bytes += written;
      offset += written;
      count -= written;
    }
    return Status::Ok();
  }

  // The cache manager copies a write into its view of the file wherever it
  // falls.
  size_t WriteAlignment() override { return 1; }

  // Windows gathers only writes that bypass its cache: piece after piece.
  Status WritePiecesAt(const File& file, uint64_t offset,
                       std::span<const WritePiece> pieces) override {
    for (const WritePiece& piece : pieces) {
      if (Status s = WriteAt(file, offset, piece.data, piece.count); !s.ok()) return s;
      offset += piece.count;
    }
    return Status::Ok();
  }

  Status Size(const File& file, uint64_t& size) override {
    LARGE_INTEGER value;
    if (!::GetFileSizeEx(HandleOf(file), &value)) return LastError();
    size = static_cast<uint64_t>(value.QuadPart);
    return Status::Ok();
  }

  Status Identify(const Handle& handle, FileIdentity& identity) override {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(HandleOf(handle), &info)) return LastError();
    identity = {info.dwVolumeSerialNumber,
                (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return Status::Ok();
  }

  Status IdentifyIn(const Directory& directory, const std::string& name,
                    FileIdentity& identity) override {
    const HANDLE handle = ::CreateFileW(
        PathIn(directory, name).c_str(), 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    const File found(*this, reinterpret_cast<intptr_t>(handle));
    return Identify(found, identity);
  }

  PathKind Exists(const std::string& path, Links links) override {
    const std::wstring wide = Wide(path);
    switch (KindAt(wide)) {
      case NameKind::kNothing:
        return PathKind::kNothing;
      case NameKind::kDirectory:
        return PathKind::kDirectory;
      case NameKind::kFile:
        return PathKind::kOther;
      case NameKind::kLink:
        break;
    }
    if (links == Links::kAsThemselves) return PathKind::kOther;
    // What the link leads to; nothing when it leads nowhere.
    const ScopedHandle target(::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    FILE_BASIC_INFO info;
    if (!target.ok() ||
        !::GetFileInformationByHandleEx(target.get(), FileBasicInfo, &info, sizeof info)) {
      return PathKind::kNothing;
    }
    return (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kDirectory
                                                                 : PathKind::kOther;
  }

  Status MakeDirectory(const std::string& path) override {
    return ::CreateDirectoryW(Wide(path).c_str(), nullptr) ? Status::Ok() : LastError();
  }

  // Links are kept as named: the name the user sees in the path is the one
  // the files take.
  Status DirectoryName(const std::string& path, std::string& name) override {
    const std::wstring wide = Wide(path);
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return LastError();
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0) return LastError();
    if (length >= needed) return Status::Failure(ERROR_INSUFFICIENT_BUFFER);
    full.resize(length);
    const DWORD attributes = ::GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Status::Failure(ERROR_DIRECTORY);
    while (!full.empty() && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    // "C:\" leaves "C:", a root with no name of its own.
    const size_t separator = full.find_last_of(L"\\/");
    name = separator == std::wstring::npos
               ? std::string()
               : Utf8(full.data() + separator + 1, full.size() - separator - 1);
    return Status::Ok();
  }

  // Held without sharing deletion, so that the directory cannot be removed
  // or renamed during the run; its files are named through its path, since
  // Win32 has no calls relative to a handle. A link at the path is opened
  // as itself and refused; wine, which opens what a link leads to, shows one
  // only on the path, and the name cannot change once the handle is held.
  Status OpenDirectory(const std::string& path, Directory& directory) override {
    const std::wstring wide = Wide(path);
    const HANDLE handle = ::CreateFileW(
        wide.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    Directory opened(*this, reinterpret_cast<intptr_t>(handle));
    FILE_ATTRIBUTE_TAG_INFO info;
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) {
      return LastError();
    }
    if (IsLink(info) || KindAt(wide) == NameKind::kLink) return Status::Failure(kLinkRefused);
    if ((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return Status::Failure(ERROR_DIRECTORY);
    }
    {
      const HeldLock held(lock_);
      directoryPaths_[handle] = wide;
    }
    directory = std::move(opened);
    return Status::Ok();
  }

  // A rename replaces the name at to, a link there itself, never what it
  // leads to.
  Status Replace(const Directory& directory, const std::string& from,
                 const std::string& to) override {
    return ::MoveFileExW(PathIn(directory, from).c_str(), PathIn(directory, to).c_str(),
                         MOVEFILE_REPLACE_EXISTING)
               ? Status::Ok()
               : LastError();
  }

  Status Remove(const Directory& directory, const std::string& name) override {
    return RemoveAt(directory, Wide(name), AtALink::kRemoveIt);
  }

  Status LinkIn(const Directory&, const File&, const std::string&) override {
    return Status::Failure(ERROR_NOT_SUPPORTED);
  }

  // A directory handle takes no byte-range lock, and a share mode on it
  // would refuse the plain opens of the directory as well: the lock is a
  // file inside it, opened without sharing, so that another run's open of
  // it fails, and deleted by the system once closed, however the process
  // ends. It is closed with the directory.
  Status LockDirectory(const Directory& directory) override {
    const HANDLE lock = ::CreateFileW(
        PathIn(directory, std::wstring(kLockName)).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
        0, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE |
            FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr);
    if (lock == INVALID_HANDLE_VALUE) return LastError();
    const HeldLock held(lock_);
    directoryLocks_[HandleOf(directory)] = lock;
    return Status::Ok();
  }

  Status OpenConverter(const std::string& name,
                       std::unique_ptr<TextConverter>& converter) override {
    if (name.empty()) {
      converter = std::make_unique<Win32TextConverter>(::GetACP());
      return Status::Ok();
    }
    const unsigned page = CodePageNamed(name);
    if (page == 0 || !Win32TextConverter::Knows(page)) {
      return Status::Failure(ERROR_INVALID_PARAMETER);
    }
    converter = std::make_unique<Win32TextConverter>(page);
    return Status::Ok();
  }

  Status Allocate(size_t bytes, void*& block) override {
    block = ::HeapAlloc(::GetProcessHeap(), 0, bytes == 0 ? 1 : bytes);
    return block != nullptr ? Status::Ok() : Status::Failure(ERROR_NOT_ENOUGH_MEMORY);
  }

  void Free(void* block) override { ::HeapFree(::GetProcessHeap(), 0, block); }

  Status WriteStandardOutput(const char* text, size_t count) override {
    return WriteLoop(::GetStdHandle(STD_OUTPUT_HANDLE), text, count);
  }

  // A console shows the message's characters whatever its code page; a pipe
  // or file gets UTF-8.
  Status WriteMessage(Stream stream, const char* text, size_t count) override {
    const HANDLE handle =
        ::GetStdHandle(stream == Stream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (!::GetConsoleMode(handle, &mode)) return WriteLoop(handle, text, count);
    return WriteConsoleLoop(handle, Wide(std::string_view(text, count)));
  }

  // A console, as WriteMessage tells one; a terminal emulator's pipe is not.
  bool IsTerminal(Stream stream) override {
    DWORD mode = 0;
    return ::GetConsoleMode(
               ::GetStdHandle(stream == Stream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE),
               &mode) != 0;
  }

  // Where the console wraps: its buffer's width, asked at each redraw so
  // that a resized one counts.
  uint32_t TerminalColumns(Stream stream) override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    const HANDLE handle =
        ::GetStdHandle(stream == Stream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (!::GetConsoleScreenBufferInfo(handle, &info) || info.dwSize.X <= 0) return 0;
    return static_cast<uint32_t>(info.dwSize.X);
  }

  // Messages are UTF-8, and the console is given them as text.
  std::vector<TerminalCharacter> TerminalCharacters(std::string_view text) override {
    std::vector<TerminalCharacter> characters;
    for (size_t at = 0; at < text.size();) {
      const size_t length = Utf8CharacterLength(text, at);
      if (length == 0) {
        const auto byte = static_cast<unsigned char>(text[at++]);
        characters.push_back({.bytes = 1, .cells = 1, .control = byte < 0x20 || byte == 0x7F});
        continue;
      }
      const std::u16string units = WideFromUtf8(text.substr(at, length));
      const char16_t first = units[0];
      const bool control = first < 0x20 || (first >= 0x7F && first <= 0x9F);
      characters.push_back({.bytes = static_cast<uint32_t>(length),
                            .cells = control ? 1 : CellsOf(units),
                            .control = control});
      at += length;
    }
    return characters;
  }

  uint64_t Milliseconds() override { return ::GetTickCount64(); }

  // UTF-8, as every message.
  // Names and the system's words are UTF-8 here already.
  std::string SystemTextToUtf8(std::string_view text) override { return Utf8WithEscapes(text); }

  std::string DescribeError(SystemError code) override {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string description = length != 0 ? Utf8(text, length) : "error " + std::to_string(code);
    if (text != nullptr) ::LocalFree(text);
    while (!description.empty() && (description.back() == '\n' || description.back() == '\r' ||
                                    description.back() == '.')) {
      description.pop_back();
    }
    return description;
  }

  uint32_t ProcessorCount() override {
    DWORD_PTR process = 0, system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 1;
    uint32_t count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count > 0 ? count : 1;
  }

  std::string EnvironmentVariable(const char* name) override {
    const std::wstring wide = Wide(name);
    const DWORD length = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (length == 0) return "";
    std::wstring value(length, L'\0');
    const DWORD got = ::GetEnvironmentVariableW(wide.c_str(), value.data(), length);
    return got != 0 && got < length ? Utf8(value.data(), got) : "";
  }

  int InterruptSignal() override { return interruptSignal.load(); }

 private:
  Status Close(intptr_t id) override {
    const HANDLE handle = reinterpret_cast<HANDLE>(id);
    {
      const HeldLock held(lock_);
      directoryPaths_.erase(handle);
      if (const auto lock = directoryLocks_.find(handle); lock != directoryLocks_.end()) {
        ::CloseHandle(lock->second);
        directoryLocks_.erase(lock);
      }
    }
    return ::CloseHandle(handle) ? Status::Ok() : LastError();
  }

  static HANDLE HandleOf(const vorlex::Handle& handle) {
    return reinterpret_cast<HANDLE>(handle.id());
  }

  std::wstring PathIn(const Directory& directory, const std::wstring& name) const {
    std::wstring path;
    {
      const HeldLock held(lock_);
      const auto found = directoryPaths_.find(HandleOf(directory));
      if (found != directoryPaths_.end()) path = found->second;
    }
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    return path + name;
  }

  std::wstring PathIn(const Directory& directory, const std::string& name) const {
    return PathIn(directory, Wide(name));
  }

  // What RemoveAt does with a link at the name: removes the link itself, as
  // unlink does, or refuses it, for a name about to be written.
  enum class AtALink { kRemoveIt, kRefuse };

  // Removes the file at name in directory through one handle, opened on the
  // name itself and checked first, so that what goes is what was checked.
  // Where the handle turns out to be what a link led to (wine's way),
  // removing it would remove that: refused either way. A directory is never
  // removed.
  Status RemoveAt(const Directory& directory, const std::wstring& name, AtALink atALink) {
    const HANDLE handle = ::CreateFileW(
        PathIn(directory, name).c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    File existing(*this, reinterpret_cast<intptr_t>(handle));
    FILE_ATTRIBUTE_TAG_INFO info;
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) {
      return LastError();
    }
    const bool link = IsLink(info);
    if ((link && atALink == AtALink::kRefuse) ||
        !OpenedByItsName(handle, HandleOf(directory), name)) {
      return Status::Failure(kLinkRefused);
    }
    if (!link && (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return Status::Failure(ERROR_DIRECTORY);
    }
    // The name goes at once, as DeleteFileW does it where the file system
    // can, even while others keep the file open; elsewhere once closed.
    FILE_DISPOSITION_INFO_EX posix = {FILE_DISPOSITION_FLAG_DELETE |
                                      FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
    FILE_DISPOSITION_INFO plain = {TRUE};
    if (!::SetFileInformationByHandle(handle, kFileDispositionInfoEx, &posix, sizeof posix) &&
        !::SetFileInformationByHandle(handle, FileDispositionInfo, &plain, sizeof plain)) {
      return LastError();
    }
    return existing.Close();
  }

  // Never follows a link at the name: the new file is made there or the
  // call fails.
  Status CreateNew(const std::wstring& path, File& file) {
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    file = File(*this, reinterpret_cast<intptr_t>(handle));
    return Status::Ok();
  }

  // The time, the process and a count, mixed: enough to keep two runs'
  // names apart.
  uint64_t RandomBits() {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    uint64_t bits = (randomState_ += 0x9E3779B97F4A7C15ull) ^
                    static_cast<uint64_t>(now.QuadPart) ^
                    (static_cast<uint64_t>(::GetCurrentProcessId()) << 40);
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
    return bits ^ (bits >> 31);
  }

  // Only regular files: a directory fails to open, a pipe or device is
  // refused since it cannot be read by offset.
  Status Open(const std::string& path, DWORD access, DWORD share, DWORD disposition,
              File& file) {
    const HANDLE handle = ::CreateFileW(Wide(path).c_str(), access, share, nullptr, disposition,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    File opened(*this, reinterpret_cast<intptr_t>(handle));
    if (::GetFileType(handle) != FILE_TYPE_DISK) return Status::Failure(ERROR_INVALID_HANDLE);
    file = std::move(opened);
    return Status::Ok();
  }

  // The one platform serves calls side by side (the library's): what it
  // keeps of open directories is changed under lock_.
  mutable SRWLOCK lock_ = SRWLOCK_INIT;
  std::map<HANDLE, std::wstring> directoryPaths_;
  // The lock file LockDirectory holds in each directory that has one.
  std::map<HANDLE, HANDLE> directoryLocks_;
  std::atomic<uint64_t> randomState_{0};
};

}  // namespace

Platform& SystemPlatform() {
  // Never destroyed: a library call still running on another thread when the
  // process exits (a Python daemon thread's) goes on using it.
  static Win32Platform* const platform = new Win32Platform;
  return *platform;
}

void PrepareProcess() { ::SetConsoleCtrlHandler(NoteInterrupt, TRUE); }

// UTF-8, so that arguments hold any name the wide command line can.
bool RawCommandLine(std::string& line) {
  const wchar_t* wide = ::GetCommandLineW();
  line = Utf8(wide, std::wcslen(wide));
  return true;
}

SystemError NotSeekableError() { return ERROR_INVALID_HANDLE; }

SystemError DirectoryInUseError() { return ERROR_SHARING_VIOLATION; }

size_t PathLength(std::string_view path) { return WideLength(path); }

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

char PathSeparator() { return '\\'; }

bool IsClosedPipe(SystemError code) {
  return code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA;
}

bool NamesAreUtf8() { return true; }

// The system converts text here; no library comes along.
std::string SystemLibraryVersions() { return ""; }

}  // namespace vorlex
