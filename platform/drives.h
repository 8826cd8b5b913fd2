// DOS file names over host directories. Drive letters map to directories
// (C: is the current directory, D: the bundled sample database, others set
// with --drive); "A:NAME" and "C:\DIR\NAME" resolve inside the drive's
// directory, letters matched without regard to case. Failures raise the
// program's error numbers (53 not found, 61 disk full, 75 access, ...).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace seeker {

// The drive map.
void SetDrive(char letter, const std::filesystem::path& dir);
std::optional<std::filesystem::path> DriveDirectory(char letter);
void ResetDrives();  // C: = current directory, D: = the bundled sample database
// Every mapped letter and its directory.
const std::map<char, std::filesystem::path>& DriveMap();

// The host path of a DOS file name. Names without a drive are on C:. Raises 76
// (path not found) for a drive that is not mapped and 64 for a malformed name.
// An existing entry matching a name part without regard to case is used.
// A name part is typed in code page 437 and stands on the host in UTF-8;
// when no entry of that spelling exists but one of the raw bytes does (saved
// so before), that one is used.
std::filesystem::path ResolveDosName(std::string_view name);
// The same; `type` receives what the entry is (not_found when there is none).
std::filesystem::path ResolveDosName(std::string_view name, std::filesystem::file_type& type);

// A host path as it is shown: UTF-8 in which a byte that is not valid UTF-8,
// or a character that code page 437 lacks, is a "?".
std::string ShownHostName(const std::filesystem::path& p);
// The same in code page 437, as a box shows it.
std::string HostNameInCodePage(const std::filesystem::path& p);

// A name typed as a host path rather than a DOS name: one that begins with
// "/" (taken as typed) or "~/" (under the home directory). Its characters
// past ASCII, typed in code page 437, stand on the host in UTF-8. Nothing
// for any other name.
std::optional<std::filesystem::path> TypedHostPath(std::string_view typed);
// A file named by its host path, not by a DOS name (see TextInput, TextOutput).
struct HostFile {
  std::filesystem::path path;
};
// What a host path names (not_found when nothing), following links.
std::filesystem::file_type HostFileType(const std::filesystem::path& p);

bool FileExists(std::string_view name);
// Deletes a file; raises 53 when it does not exist.
void DeleteFile(std::string_view name);

}  // namespace seeker
