// Sequential output: TextOutput creates, appends to or replaces a regular
// file, a replaced one through a temporary file that takes its name at the end.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"

namespace seeker {

// Sequential output, to regular files only (a directory, pipe or device is
// refused as TextInput refuses it). A file opened with `replace` is written to a new
// temporary file ".NAME.seeker-PID-XXXXXX" beside it (beside the file a link
// names) and takes the name only when Commit() is called; dropped without
// Commit(), or ended by a signal, it leaves the earlier file as it was and no
// file of its own. Temporary files of processes that no longer run are
// removed at the next replace in their directory.
class TextOutput {
 public:
  enum class Mode { Create, Append, Replace };
  TextOutput(std::string_view name, Mode mode);
  // A host path outside the drives (a typed host path, the printer's
  // file), written the same way.
  TextOutput(const HostFile& file, Mode mode);
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;
  void Write(std::string_view bytes);
  // Writes the text and a CR LF.
  void WriteLine(std::string_view text);
  // Writes out what is buffered (a failure raises as the write would).
  void Flush();
  // Flushes, and for Replace renames the temporary file over the target.
  void Commit();
  // Closes without committing: a Replace file's temporary file is removed.
  // Later writes raise the access error.
  void Discard();
  // The file is one the user asked for (an export, a set list): once
  // committed, FilesWritten lists it.
  void ListWhenWritten() { listed_ = true; }
  // A host name of the open file ("/proc/self/fd/N") for a library that
  // writes only to a named file: what it writes there is this file's,
  // committed or discarded with it. Empty when the file is closed.
  std::string HostPathOfOpenFile() const;

 private:
  void Open();
  int fd_ = -1;
  std::string buffer_;  // written out in large writes
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::string base_;  // the target's base name
  int slot_ = -1;     // the temporary file's place among the live ones
  Mode mode_;
  bool listed_ = false;
};

// The files the user asked for that this run has written (replaces marked
// ListWhenWritten), as host paths, in the order first written (a file
// written again keeps its place).
const std::vector<std::filesystem::path>& FilesWritten();
// The host path of the last of them (empty before any).
std::filesystem::path LastFileWritten();
void ForgetFilesWritten();

}  // namespace seeker
