// The output devices opened like files: "SCRN:" and the printer port
// "LPT1:", whose printouts are appended to a file or piped to a command
// started for each one, never waited on blindly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace seeker {

// The printer port "LPT1:". Configured by --printer: a file that printouts
// are appended to, "|COMMAND" to pipe each printout to a command, or by
// default "|lp" when an lp command exists; "cups:QUEUE" (or "cups:" for the
// default destination) sends each printout, drawn as a PDF, to that print
// queue through `lp`. Otherwise it is unavailable.
void SetPrinter(std::string_view setting);
// The printer setting in force, empty when the printer is unavailable.
std::string PrinterSetting();
// Whether printouts are drawn into a PDF file: the printer is a file whose
// name ends in ".pdf" (in any case).
bool PrinterIsPdf();
// Whether printouts are drawn as a PDF and sent to a print queue ("cups:").
bool PrinterIsCups();
// Whether printouts are drawn as a PDF, into a file or for a print queue.
bool PrinterDraws();

// An output device opened like a file ("SCRN:" or "LPT1:"). The printer
// streams: the first write of a printout opens its file (to append) or
// starts its command, and every write to a command or a character device
// goes out at once. A printer that is a regular file is written in blocks of
// kFileBlock bytes and whole by the printout's end (EndJob, or CancelJob for
// what was printed before the user gave up), which nobody watching the
// screen can tell apart. The printer is never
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
  // The block a regular printer file is written in.
  static constexpr size_t kFileBlock = 64 * 1024;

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
  // opens it again, which for a command starts the command anew (a file's
  // bytes that a failed block write left unwritten go first). False when
  // `poll` gave up; the printout is then still open.
  bool Write(std::string_view bytes, const Poll& poll = {});
  // Ends one printout: the file is closed, the command gets the end of its
  // input and is waited for; raises 25 when the command failed. A command
  // still running after kPatienceTicks raises 24 and is left running: a
  // later EndJob waits for it again, CancelJob ends it. False when `poll`
  // gave up, the command still running.
  bool EndJob(const Poll& poll = {});
  // Ends the printout the user gave up on, without a failure: a file gets
  // what was printed (as far as it can be written), a command still running
  // gets SIGTERM, and SIGKILL when it has not ended 2 seconds later.
  void CancelJob();
  bool isPrinter() const { return printer_; }
  // A printout is open (written to since it last ended or failed; a
  // command that has its input's end but has not ended counts).
  bool jobOpen() const { return fd_ >= 0 || pid_ > 0; }
  // The printer is a command (a new start gets the printout from its beginning).
  bool piped() const;
  // The title of the jobs sent to a print queue from now on.
  void SetJobTitle(std::string_view title) { jobTitle_ = std::string(title); }

 private:
  void Open();
  void OpenFile(const std::string& setting);
  // Writes the bytes out, removing from them what was written; raises as
  // Write does, the printout closed.
  bool WriteOut(std::string_view& bytes, const Poll& poll);
  // Writes out the bytes kept for a regular file.
  bool FlushKept(const Poll& poll);
  // Closes the printout without a word more: the file closed, the command ended.
  void Abort();
  // Closes a printer file; the close result.
  int CloseFile();
  // Ends the command: closes its input, signals it and collects it.
  void EndCommand();
  bool printer_ = false;
  bool pipe_ = false;       // the open printout is a command
  int fd_ = -1;             // the printer file, or the command's input
  int pid_ = 0;             // the command, until it is collected
  std::string base_;        // the printer file's base name, for injected failures
  std::string jobTitle_;    // a print queue's job title
  bool blocks_ = false;     // the open printout is a regular file, written in blocks
  std::string kept_;        // a regular file's bytes not written yet
};

}  // namespace seeker
