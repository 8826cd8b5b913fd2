// Files and devices by their DOS names. Drive letters map to directories
// (C: is the current directory, D: the bundled sample database, others set
// with --drive); "A:NAME" and "C:\DIR\NAME" resolve inside the drive's
// directory, letters matched without regard to case. Failures raise the
// program's error numbers (53 not found, 61 disk full, 75 access, ...).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace seeker {

// The drive map.
void SetDrive(char letter, const std::filesystem::path& dir);
std::optional<std::filesystem::path> DriveDirectory(char letter);
void ResetDrives();  // C: = current directory, D: = the bundled sample database

// The host path of a DOS file name. Names without a drive are on C:. Raises 76
// (path not found) for a drive that is not mapped and 64 for a malformed name.
// An existing entry matching a name part without regard to case is used.
// A name part is typed in code page 437 and stands on the host in UTF-8;
// when no entry of that spelling exists but one of the raw bytes does (saved
// so before), that one is used.
std::filesystem::path ResolveDosName(std::string_view name);

// A host path as it is shown: UTF-8 in which a byte that is not valid UTF-8,
// or a character that code page 437 lacks, is a "?".
std::string ShownHostName(const std::filesystem::path& p);

bool FileExists(std::string_view name);
// Deletes a file; raises 53 when it does not exist.
void DeleteFile(std::string_view name);

// One operation's open files (a search run, an output run, a record
// display, the loading). While a scope lives, a file that ReadBlock,
// TextInput or RandomFile opens stays open under its DOS name until the
// outermost scope ends, and its name is resolved once: later reads and
// opens of the same name use that handle. A file that could not be opened is
// tried again at the next use, so every failure arises where it did. Scopes
// nest; outside any scope every use opens and resolves the file anew. In a
// scope made `forWriting`, files are opened for reading and writing where
// they can be (read only where they cannot), so that a RandomFile opened
// later finds its handle ready.
class FileScope {
 public:
  explicit FileScope(bool forWriting = false);
  ~FileScope();
  FileScope(const FileScope&) = delete;
  FileScope& operator=(const FileScope&) = delete;
};

// How many host files have been opened since the program started.
uint64_t FilesOpened();

struct FileHandle;

// Sequential input with a read buffer, from regular files only.
class TextInput {
 public:
  // Raises 53 (or the mapped error) when the file cannot be opened. A
  // directory, pipe or device raises 53 while the database loads (location
  // below 200), 75 afterwards.
  explicit TextInput(std::string_view name, size_t bufferSize = 4096);
  ~TextInput();
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;
  // The next byte, or -1 at the end of the file.
  int Get();
  int Peek();
  bool AtEnd() { return Peek() < 0; }
  // A line without its CR LF (or LF). A line longer than `maxLength` is
  // read no further: its file is not what the caller expects.
  enum class Line { Read, End, TooLong };
  Line ReadLine(std::string& line, size_t maxLength);

 private:
  bool Fill();
  std::shared_ptr<FileHandle> handle_;
  uint64_t at_ = 0;  // the file offset of the next fill
  std::vector<char> buffer_;
  size_t pos_ = 0;
  size_t len_ = 0;
};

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
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;
  void Write(std::string_view bytes);
  // Writes the text and a CR LF.
  void WriteLine(std::string_view text);
  // Flushes, and for Replace renames the temporary file over the target.
  void Commit();
  // Closes without committing: a Replace file's temporary file is removed.
  // Later writes raise the access error.
  void Discard();
  // A host name of the open file ("/proc/self/fd/N") for a library that
  // writes only to a named file: what it writes there is this file's,
  // committed or discarded with it. Empty when the file is closed.
  std::string HostPathOfOpenFile() const;

 private:
  void Flush();
  int fd_ = -1;
  std::string buffer_;  // written out in large writes
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::string base_;  // the target's base name
  int slot_ = -1;     // the temporary file's place among the live ones
  Mode mode_;
};

// The files that replaces have written in this run, as host paths, in the
// order first written (a file written again keeps its place).
const std::vector<std::filesystem::path>& FilesWritten();
// The host path of the file the last replace wrote (empty before any).
std::filesystem::path LastFileWritten();
void ForgetFilesWritten();
// A host path as the screen shows it: in code page 437, with a "?" for a
// byte that is not valid UTF-8 or a character the code page lacks.
std::string ScreenHostName(const std::filesystem::path& p);

// Removes the temporary files of unfinished replaces. Async-signal-safe: the
// handlers of ending signals call it before the program ends.
void RemoveLiveTemporaries() noexcept;

// At start-up: removes the temporary files of processes that no longer run
// from every drive's directory (only hidden names are looked at).
void RemoveDeadTemporaries();

// Writes a small host file whole through a new temporary file beside it
// (created afresh, never through a link) and a rename; false on a failure,
// which leaves the earlier file as it was.
bool ReplaceHostFile(const std::filesystem::path& target, std::string_view text);

// Temporary names end in "PID-XXXXXX": the process that made them, a dash
// and six letters or digits (the builder's directories end the same way).
// The PID of such an ending, 0 when `rest` is not one.
long OwnerOfMarkedName(std::string_view rest);
// Whether process `pid` may still run: anything but "no such process" counts.
bool ProcessRuns(long pid);

// A random-access file of fixed-length records, numbered from 1. A record
// beyond the end reads as zero bytes; writing past the end extends the file.
class RandomFile {
 public:
  // Opens for reading and writing, creating the file when `create` is set;
  // a file that cannot be written is opened for reading only.
  RandomFile(std::string_view name, int recordLength, bool create = false);
  ~RandomFile();
  RandomFile(const RandomFile&) = delete;
  RandomFile& operator=(const RandomFile&) = delete;
  int recordLength() const { return recordLength_; }
  // Reads record `n` (from 1) into a buffer of recordLength bytes.
  void Get(uint32_t n, uint8_t* buffer);
  std::string Get(uint32_t n);
  // Writes record `n`; the data is cut or padded with blanks to the length.
  void Put(uint32_t n, std::string_view data);
  uint64_t size();

 private:
  std::shared_ptr<FileHandle> handle_;
  int recordLength_;
};

// Reads up to `count` bytes from byte `offset` of the named file into `dst`;
// returns the number of bytes read, 0 when the file cannot be opened or
// read. It never raises.
size_t ReadBlock(std::string_view name, uint64_t offset, void* dst, size_t count);

// The printer port "LPT1:". Configured by --printer: a file that printouts
// are appended to, "|COMMAND" to pipe each printout to a command, or by
// default "|lp" when an lp command exists. Otherwise it is unavailable.
void SetPrinter(std::string_view setting);
// The printer setting in force, empty when the printer is unavailable.
std::string PrinterSetting();

// An output device opened like a file ("SCRN:" or "LPT1:"). The printer
// streams: the first write of a printout opens its file (to append) or
// starts its command, and every write goes out at once. The printer is never
// waited on blindly: while it takes no data (a command that does not read, a
// device that is not ready), and while a command has not ended after the end
// of its input, `poll` is called about once a tick of the clock (it polls the
// keyboard) and the wait gives up when it returns false.
class Device {
 public:
  // One poll while the printer keeps the printout waiting; false gives up.
  using Poll = std::function<bool()>;
  // How long the printer may keep a printout waiting: 5 seconds of ticks.
  static constexpr uint32_t kPatienceTicks = 91;

  // Raises 68 when "LPT1:" is unavailable; other names raise 64.
  explicit Device(std::string_view name);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  // Writes to the printout, opening it first when none is open. A printer
  // file that cannot be opened or written, or that is not a regular file or
  // a character device, raises its disk error; a command that cannot be
  // started or stops reading raises 25 (device fault), and a printer that
  // takes nothing for kPatienceTicks raises 24 (device timeout). After a
  // failure the printout is closed (a command is ended): the next write
  // opens it again, which for a command starts the command anew. False when
  // `poll` gave up; the printout is then still open.
  bool Write(std::string_view bytes, const Poll& poll = {});
  // Ends one printout: the file is closed, the command gets the end of its
  // input and is waited for; raises 25 when the command failed. A command
  // still running after kPatienceTicks raises 24 and is left running: a
  // later EndJob waits for it again, CancelJob ends it. False when `poll`
  // gave up, the command still running.
  bool EndJob(const Poll& poll = {});
  // Ends the printout the user gave up on, without a failure: a command
  // still running gets SIGTERM, and SIGKILL when it has not ended 2 seconds
  // later.
  void CancelJob();
  bool isPrinter() const { return printer_; }
  // A printout is open (written to since it last ended or failed; a
  // command that has its input's end but has not ended counts).
  bool jobOpen() const { return fd_ >= 0 || pid_ > 0; }
  // The printer is a command (a new start gets the printout from its beginning).
  bool piped() const;

 private:
  void Open();
  void OpenFile(const std::string& setting);
  // Closes a printer file; the close result.
  int CloseFile();
  // Ends the command: closes its input, signals it and collects it.
  void EndCommand();
  bool printer_ = false;
  bool pipe_ = false;       // the open printout is a command
  int fd_ = -1;             // the printer file, or the command's input
  int pid_ = 0;             // the command, until it is collected
  std::string base_;        // the printer file's base name, for injected failures
};

}  // namespace seeker
