#include "system/win32/win32_links.h"

namespace vorlex {
namespace {

// A path by which the system knows the open file or directory, its links
// resolved; the volume as the device's name, which every volume has.
bool FinalPath(HANDLE handle, std::wstring& path) {
  path.assign(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_NT);
    if (length == 0) return false;
    if (length < path.size()) {
      path.resize(length);
      return true;
    }
    path.assign(length, L'\0');  // too short: length counts the terminating zero
  }
  return false;
}

// As Windows compares names.
bool SameName(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether the reparse point that path's attributes show stands for another
// name. The attributes come from the name itself, so a handle opened there
// without the reparse point was opened through it: so wine opens a link.
// Unopenable, it counts as a link, the side that refuses.
bool StandsForAnotherName(const std::wstring& path) {
  const ScopedHandle opened(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                          OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                          nullptr));
  FILE_ATTRIBUTE_TAG_INFO info;
  if (!opened.ok() ||
      !::GetFileInformationByHandleEx(opened.get(), FileAttributeTagInfo, &info, sizeof info)) {
    return true;
  }
  return (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 || IsLink(info);
}

}  // namespace

bool IsLink(const FILE_ATTRIBUTE_TAG_INFO& info) {
  return (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         IsReparseTagNameSurrogate(info.ReparseTag);
}

NameKind KindAt(const std::wstring& path) {
  // GetFileAttributesW gives a link's own attributes, never its target's.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return NameKind::kNothing;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && StandsForAnotherName(path)) {
    return NameKind::kLink;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? NameKind::kDirectory : NameKind::kFile;
}

bool OpenedByItsName(HANDLE file, HANDLE directory, std::wstring_view name) {
  std::wstring filePath, directoryPath;
  if (!FinalPath(file, filePath) || !FinalPath(directory, directoryPath)) return true;
  while (!directoryPath.empty() && directoryPath.back() == L'\\') directoryPath.pop_back();
  const size_t separator = filePath.find_last_of(L'\\');
  if (separator == std::wstring::npos) return false;
  const std::wstring_view path = filePath;
  return SameName(path.substr(0, separator), directoryPath) &&
         SameName(path.substr(separator + 1), name);
}

}  // namespace vorlex
