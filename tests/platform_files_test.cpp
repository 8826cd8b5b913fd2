// DOS names over the drive map, and the printer port in each of its settings.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/drives.h"
#include "platform/failure.h"
#include "platform/filescope.h"
#include "platform/hostcalls.h"
#include "platform/faults.h"
#include "platform/printer.h"
#include "platform/randomfile.h"
#include "platform/textinput.h"
#include "platform/textoutput.h"

namespace fs = std::filesystem;

namespace seeker {
namespace {

// A scratch directory of its own, removed afterwards; drives and printer are
// put back as the program starts with them.
class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together make the path, so tests of one process, or of
    // several running side by side, do not share a directory.
    root_ = fs::temp_directory_path() /
            ("seeker-platform-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process with the same id may have ended before its TearDown ran, so leftovers go
    // first.
    fs::remove_all(root_);
    fs::create_directories(root_);
    // The setting outlives a test, so it is read before the test can change it.
    savedPrinter_ = PrinterSetting();
  }
  void TearDown() override {
    ResetDrives();
    SetPrinter(savedPrinter_);
    fs::remove_all(root_);
  }
  // An existing file is cut to the new text. The stream is a temporary that closes at the end of
  // its statement, so the bytes can be read back as soon as Touch returns. Binary mode keeps them
  // as given.
  static void Touch(const fs::path& p, const std::string& text = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // A file that is missing gives an empty string, not an error, so a comparison with the expected
  // text is what shows its absence.
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs f and turns a thrown Failure into its number; 0 means that nothing was thrown. Any other
  // exception passes through and fails the test.
  static int ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const Failure& e) {
      return e.error;
    }
    return 0;
  }
  fs::path root_;
  std::string savedPrinter_;
};

TEST_F(PlatformFiles, DosNamesResolveInsideTheirDrive) {
  fs::path a = root_ / "floppy";
  fs::path c = root_ / "hard";
  Touch(a / "MYSETS.STL");
  Touch(c / "data" / "Sets.stl");
  Touch(c / "TOP.TXT");
  SetDrive('A', a);
  SetDrive('c', c);  // letters of either case
  struct Case { const char* name; fs::path want; };
  // An existing part of a name is matched without regard to case and comes back in its disk
  // spelling: DATA gives data, SETS.STL gives Sets.stl. In the A:..\hard case the ".." is dropped
  // and drive A has no hard directory, so the result is a path below A and not the sibling
  // directory that exists.
  const Case cases[] = {
      {"A:MYSETS.STL", a / "MYSETS.STL"},
      {"a:mysets.stl", a / "MYSETS.STL"},
      {"A:\\MYSETS.STL", a / "MYSETS.STL"},
      {"C:\\DATA\\SETS.STL", c / "data" / "Sets.stl"},
      {"c:data\\sets.STL", c / "data" / "Sets.stl"},
      {"C:/DATA/SETS.STL", c / "data" / "Sets.stl"},
      {"TOP.TXT", c / "TOP.TXT"},  // no drive: C:
      {"C:\\DATA\\..\\TOP.TXT", c / "TOP.TXT"},
      {"C:.\\TOP.TXT", c / "TOP.TXT"},
      // ".." never leads above the drive's directory.
      {"C:..\\TOP.TXT", c / "TOP.TXT"},
      {"C:\\..\\..\\..\\TOP.TXT", c / "TOP.TXT"},
      {"C:\\DATA\\..\\..\\..\\TOP.TXT", c / "TOP.TXT"},
      {"A:..\\hard\\TOP.TXT", a / "hard" / "TOP.TXT"},
      // A name that does not exist yet keeps its spelling.
      {"C:\\DATA\\NEW.CSV", c / "data" / "NEW.CSV"},
  };
  for (const auto& k : cases) EXPECT_EQ(ResolveDosName(k.name), k.want) << k.name;
}

// A name typed in code page 437 stands on the host in UTF-8 (0x90 É as C3 89,
// 0x82 é as C3 A9, also in a directory's name); a file saved under the raw
// bytes before is used when none of the UTF-8 name exists, and the UTF-8 one
// when both do. Letters of ASCII still match without regard to case.
TEST_F(PlatformFiles, NamesPastAsciiStandOnTheHostInUtf8) {
  const fs::path c = root_ / "hard";
  Touch(c / "OLD\x90.STL");
  Touch(c / "BOTH\x90.STL");
  Touch(c / "BOTH\xC3\x89.STL");
  Touch(c / "Caf\xC3\xA9.stl");
  Touch(c / "R\xC3\xA9S" / "A.STL");
  SetDrive('C', c);
  struct Case { const char* name; fs::path want; };
  const Case cases[] = {
      {"C:NEW\x90.STL", c / "NEW\xC3\x89.STL"},
      {"C:OLD\x90.STL", c / "OLD\x90.STL"},
      {"C:BOTH\x90.STL", c / "BOTH\xC3\x89.STL"},
      {"C:CAF\x82.STL", c / "Caf\xC3\xA9.stl"},
      {"C:R\x82S\\a.stl", c / "R\xC3\xA9S" / "A.STL"},
      {"C:R\x82S\\NEW\x90", c / "R\xC3\xA9S" / "NEW\xC3\x89"},
  };
  for (const auto& k : cases) EXPECT_EQ(ResolveDosName(k.name), k.want) << k.name;
  {
    TextOutput out("C:SAVED\x90.STL", TextOutput::Mode::Replace);
    out.Write("NEW");
    out.Commit();
  }
  EXPECT_EQ(Slurp(c / "SAVED\xC3\x89.STL"), "NEW");
  EXPECT_TRUE(FileExists("C:OLD\x90.STL"));
}

// Host names are shown in UTF-8 with "?" for each byte that is not UTF-8 and
// each character that code page 437 does not hold.
TEST(ShownHostNames, WhatTheCodePageLacksIsAQuestionMark) {
  struct Case { std::string host, shown; };
  const Case cases[] = {
      {"/data/CAF\xC3\x89.STL", "/data/CAF\xC3\x89.STL"},  // É
      {"/data/\xE2\x96\x91X", "/data/\xE2\x96\x91X"},      // a shade block of the code page
      {"/data/CAF\x90.STL", "/data/CAF?.STL"},              // a raw byte
      {"/data/\xE2\x82\xAC.CSV", "/data/?.CSV"},            // the euro sign
      {"/data/\xF0\x9F\x98\x80", "/data/?"},                // past the code page
      {"/data/\xC3", "/data/?"},                            // cut short
      {"/data/\xC3\x89\xC3", "/data/\xC3\x89?"},
      {"/data/\xC1\x81", "/data/?"},                        // an over-long A
  };
  for (const auto& k : cases) EXPECT_EQ(ShownHostName(k.host), k.shown) << k.host;
}

TEST_F(PlatformFiles, DotDotStaysInsideADriveGivenWithATrailingSeparator) {
  fs::path c = root_ / "hard";
  Touch(c / "data" / "SETS.STL");
  // This file lies directly above the drive's directory, so a ".." that got out would find a real
  // file and FileExists would return true.
  Touch(root_ / "OUTSIDE.TXT");
  // The parent_path of "hard/" is "hard" itself, so the spelling of the drive's directory matters
  // to code that walks upwards. The three spellings name the same place.
  for (const std::string& spelling : {c.string() + "/", c.string() + "//", c.string() + "/./"}) {
    SetDrive('C', spelling);
    for (const char* name : {"C:\\DATA\\..\\..\\OUTSIDE.TXT", "C:..\\OUTSIDE.TXT", "C:\\DATA\\..\\..\\..\\OUTSIDE.TXT"}) {
      // Normalising takes out "//" and "/./", so the comparison is of places and not of spellings.
      fs::path got = ResolveDosName(name).lexically_normal();
      EXPECT_EQ(got, (c / "OUTSIDE.TXT").lexically_normal()) << spelling << " " << name;
      EXPECT_FALSE(FileExists(name)) << spelling << " " << name;
    }
  }
}

TEST_F(PlatformFiles, AnUnmappedDriveIsAPathNotFound) {
  ResetDrives();
  EXPECT_FALSE(DriveDirectory('Q'));
  EXPECT_FALSE(FileExists("Q:DIRDAT.WJP"));
  // The constructors and DeleteFile report the unmapped drive by throwing; FileExists answers
  // false and ReadBlock returns a count of 0.
  EXPECT_EQ(ErrorOf([] { TextInput in("Q:DIRDAT.WJP"); }), kErrPathNotFound);
  EXPECT_EQ(ErrorOf([] { TextInput in("q:\\DIRDAT.WJP"); }), kErrPathNotFound);
  EXPECT_EQ(ErrorOf([] { TextOutput out("Q:TEST.STL", TextOutput::Mode::Replace); }), kErrPathNotFound);
  EXPECT_EQ(ErrorOf([] { DeleteFile("Q:TEST.STL"); }), kErrPathNotFound);
  EXPECT_EQ(ReadBlock("Q:DIRDAT.WJP", 0, nullptr, 0), 0u);
}

TEST_F(PlatformFiles, AScopeOpensEachFileOnce) {
  SetDrive('C', root_);
  Touch(root_ / "DATA.BIN", "abcdefgh");
  char b[4] = {};
  // FilesOpened is a running count, so only the difference from a value taken beforehand means
  // anything.
  uint64_t before = FilesOpened();
  EXPECT_EQ(ReadBlock("C:DATA.BIN", 0, b, 4), 4u);
  EXPECT_EQ(ReadBlock("C:DATA.BIN", 4, b, 4), 4u);
  EXPECT_EQ(FilesOpened() - before, 2u);  // outside a scope every read opens
  {
    FileScope scope(true);
    before = FilesOpened();
    // Offset 2 of "abcdefgh" gives "cdef" each time, whatever was read before.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ReadBlock("C:DATA.BIN", 2, b, 4), 4u);
    EXPECT_EQ(std::string(b, 4), "cdef");
    // The shared file does not share a position: text input starts at 'a' although the block reads
    // began at offset 2.
    TextInput in("C:DATA.BIN");
    EXPECT_EQ(in.Get(), 'a');
    // Records are numbered from 1, so with a length of 2 record 2 is bytes 2 and 3, "cd".
    RandomFile f("C:DATA.BIN", 2);
    EXPECT_EQ(f.Get(2), "cd");
    // Five block reads, a text input and a random file together cost one opening.
    EXPECT_EQ(FilesOpened() - before, 1u);
  }
}

TEST_F(PlatformFiles, AFileReplacedBetweenScopesIsReadAnew) {
  SetDrive('C', root_);
  Touch(root_ / "DATA.BIN", "old!");
  char b[4] = {};
  {
    FileScope scope;
    EXPECT_EQ(ReadBlock("C:DATA.BIN", 0, b, 4), 4u);
    fs::remove(root_ / "DATA.BIN");  // removed during the scope: still read from its handle
    EXPECT_EQ(ReadBlock("C:DATA.BIN", 0, b, 4), 4u);
    EXPECT_EQ(std::string(b, 4), "old!");
  }
  // The new text is as long as the old, so only its content can tell a fresh file from a kept
  // handle. The first scope has ended by now.
  Touch(root_ / "DATA.BIN", "new!");
  FileScope scope;
  EXPECT_EQ(ReadBlock("C:DATA.BIN", 0, b, 4), 4u);
  EXPECT_EQ(std::string(b, 4), "new!");
}

TEST_F(PlatformFiles, AMissingFileFailsAtEachUseInAScope) {
  SetDrive('C', root_);
  FileScope scope(true);
  char b[2] = {'x', 'y'};
  EXPECT_EQ(ReadBlock("C:GONE.BIN", 0, b, 2), 0u);
  EXPECT_EQ(ErrorOf([] { TextInput in("C:GONE.BIN"); }), kErrFileNotFound);
  EXPECT_EQ(ErrorOf([] { RandomFile f("C:GONE.BIN", 2); }), kErrFileNotFound);
  EXPECT_EQ(ErrorOf([] { TextInput in("C:\\NODIR\\GONE.BIN"); }), kErrPathNotFound);
  // A directory is no file: missing while the database loads, a file that
  // may not be used afterwards.
  fs::create_directories(root_ / "SUB");
  const int location = currentLocation;
  for (const auto& [at, error] : {std::pair{kLocDevices, kErrFileNotFound}, std::pair{kLocMainLoop, kErrAccess}}) {
    currentLocation = at;
    EXPECT_EQ(ErrorOf([] { TextInput in("C:SUB"); }), error) << at;
    EXPECT_EQ(ErrorOf([] { RandomFile f("C:SUB", 2); }), error) << at;
  }
  currentLocation = location;
  EXPECT_EQ(ReadBlock("C:GONE.BIN", 0, b, 2), 0u);
  Touch(root_ / "GONE.BIN", "ok");  // a failure is not kept: the next use opens it
  EXPECT_EQ(ReadBlock("C:GONE.BIN", 0, b, 2), 2u);
  EXPECT_EQ(std::string(b, 2), "ok");
}

TEST_F(PlatformFiles, OpeningFailuresCarryTheirNumbers) {
  SetDrive('C', root_);
  Touch(root_ / "THERE.TXT");
  EXPECT_EQ(ErrorOf([] { TextInput in("C:MISSING.TXT"); }), kErrFileNotFound);
  EXPECT_EQ(ErrorOf([] { TextInput in("C:\\NODIR\\MISSING.TXT"); }), kErrPathNotFound);
  EXPECT_EQ(ErrorOf([] { TextOutput out("C:\\NODIR\\NEW.TXT", TextOutput::Mode::Create); }), kErrPathNotFound);
  EXPECT_EQ(ErrorOf([] { DeleteFile("C:MISSING.TXT"); }), kErrFileNotFound);
  // The name is in the wrong case on purpose: deleting finds the disk spelling as reading does,
  // and 0 says that nothing was thrown.
  EXPECT_EQ(ErrorOf([] { DeleteFile("c:there.txt"); }), 0);
  EXPECT_FALSE(fs::exists(root_ / "THERE.TXT"));
}

TEST_F(PlatformFiles, TextLinesEndWithCarriageReturnAndLineFeed) {
  SetDrive('C', root_);
  {
    TextOutput out("C:LINES.TXT", TextOutput::Mode::Create);
    out.WriteLine("ONE");
    out.WriteLine("TWO");
    out.Commit();
  }
  EXPECT_EQ(Slurp(root_ / "LINES.TXT"), "ONE\r\nTWO\r\n");
  TextInput in("C:lines.txt");
  std::string line;
  ASSERT_EQ(in.ReadLine(line, 3), TextInput::Line::Read);
  EXPECT_EQ(line, "ONE");
  ASSERT_EQ(in.ReadLine(line, 3), TextInput::Line::Read);
  EXPECT_EQ(line, "TWO");
  EXPECT_EQ(in.ReadLine(line, 3), TextInput::Line::End);
}

TEST_F(PlatformFiles, ScreenAndPrinterOpenLikeFiles) {
  SetPrinter("");
  struct Case { const char* name; int error; };
  // With no printer set the screen still opens and the port does not, while a device name that is
  // not known is a bad file name.
  for (const Case k : {Case{"SCRN:", 0}, Case{"scrn:", 0}, Case{"LPT1:", kErrDeviceUnavailable},
                       Case{"lpt1:", kErrDeviceUnavailable}, Case{"COM9:", kErrBadFileName}}) {
    EXPECT_EQ(ErrorOf([&] { Device d(k.name); }), k.error) << k.name;
  }
}

// One printout: a Device opened, written and its job ended.
void Print(const std::string& text) {
  Device lpt("LPT1:");
  lpt.Write(text);
  // Some errors show only when the job ends, such as the exit status of a command that has read
  // everything. Ending it here lets them leave Print as a Failure.
  lpt.EndJob();
}

TEST_F(PlatformFiles, APrinterFileGetsEveryPrintoutAppended) {
  fs::path file = root_ / "printer.out";
  // The earlier text must survive, which shows that a printout does not cut the file.
  Touch(file, "EARLIER\r\n");
  SetPrinter(file.string());
  Print("FIRST\r\n\f\r\n");
  Print("SECOND\r\n\f\r\n");
  EXPECT_EQ(Slurp(file), "EARLIER\r\nFIRST\r\n\f\r\nSECOND\r\n\f\r\n");
}

// A printer file takes a long printout in blocks: every record arrives once
// and in order, a record whose block could not be written is printed again
// after the earlier ones, and a printout given up keeps what was printed.
TEST_F(PlatformFiles, APrinterFileGetsEveryRecordOnceThroughFailedBlocks) {
  fs::path file = root_ / "printer.out";
  SetPrinter(file.string());
  std::vector<std::string> records;
  for (int r = 0; r < 3000; ++r) records.push_back("RECORD " + std::to_string(r) + std::string(40, '.') + "\r\n");
  std::string expected;
  {
    AtLocation printing(kLocPrintPage);
    ASSERT_EQ(SetFaults("write:2:ENOSPC:printer.out,write:3:EIO:printer.out"), "");
    Device lpt("LPT1:");
    int failures = 0;
    for (const std::string& record : records) {
      // A failed write is retried with the same record, as the printout does.
      for (int error = 0; (error = ErrorOf([&] { lpt.Write(record); })) != 0;) {
        ASSERT_LT(++failures, 10);
      }
      expected += record;
    }
    lpt.EndJob();
    SetFaults("");
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(Slurp(file), expected);
    // Given up after ten records: the ten are in the file.
    for (int r = 0; r < 10; ++r) {
      lpt.Write(records[static_cast<size_t>(r)]);
      expected += records[static_cast<size_t>(r)];
    }
    lpt.CancelJob();
  }
  EXPECT_EQ(Slurp(file), expected);
}

TEST_F(PlatformFiles, APrinterCommandGetsEachPrintout) {
  fs::path file = root_ / "piped.out";
  fs::path count = root_ / "jobs.out";
  // What follows the bar is a shell command, so redirections and ";" work in it. The cat takes the
  // printout to its end, and the echo then leaves one line for each start.
  SetPrinter("|cat >> '" + file.string() + "'; echo job >> '" + count.string() + "'");
  Print("FIRST\r\n");
  Print("SECOND\r\n");
  EXPECT_EQ(Slurp(file), "FIRST\r\nSECOND\r\n");
  EXPECT_EQ(Slurp(count), "job\njob\n");  // the command ran once a printout
}

TEST_F(PlatformFiles, APrinterCommandSaysNothingOnTheScreen) {
  // The program's screen is the terminal on standard output and error.
  int master = -1, slave = -1;
  // What is written to the slave side can be read from the master side, so the test sees what a
  // terminal would show.
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // Text still buffered would otherwise come out on the test's terminal after the switch and be
  // taken for the command's.
  std::fflush(stdout);
  std::fflush(stderr);
  int savedOut = dup(STDOUT_FILENO), savedErr = dup(STDERR_FILENO);
  dup2(slave, STDOUT_FILENO);
  dup2(slave, STDERR_FILENO);
  fs::path file = root_ / "piped.out";
  // The command writes to both standard output and standard error, so both have to be kept off the
  // terminal.
  SetPrinter("|echo request id is lp-1; echo lp: warning >&2; cat > '" + file.string() + "'");
  int error = ErrorOf([] { Print("PAGE\r\n"); });
  // The real output comes back before the first check, so that a failure message goes there and
  // not to the test's terminal.
  dup2(savedOut, STDOUT_FILENO);
  dup2(savedErr, STDERR_FILENO);
  close(savedOut);
  close(savedErr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Slurp(file), "PAGE\r\n");
  // Everything the terminal got, up to a marker written behind it.
  ASSERT_EQ(write(slave, "<end>", 5), 5);
  std::string shown;
  char buf[256];
  // The marker may arrive in pieces. Without it, read would wait for ever on a silent terminal.
  while (shown.find("<end>") == std::string::npos) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    shown.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(shown, "<end>");
  close(slave);
  close(master);
}

TEST_F(PlatformFiles, AFailingPrinterGivesADeviceFault) {
  const std::string big(256 * 1024, 'x');  // more than a pipe holds
  struct Case { std::string setting; std::string text; int error; };
  const Case cases[] = {
      {"|exit 3", "PAGE\r\n", kErrDeviceFault},
      {"|false", "PAGE\r\n", kErrDeviceFault},
      {"|true", big, kErrDeviceFault},  // ends without reading the printout
      {"|cat > /dev/null", big, 0},
      {"|/no/such/printer/command", "PAGE\r\n", kErrDeviceFault},
      {"|cat > /dev/null; exit 1", big, kErrDeviceFault},  // reads it all, then fails
      // A printer file is a disk file: its errors are disk errors.
      {(root_ / "no-such-dir" / "printer.out").string(), "PAGE\r\n", kErrPathNotFound},
      {"/dev/full", "PAGE\r\n", kErrDiskFull},
      {"/dev/null", "PAGE\r\n", 0},  // a character device, as a printer's is
      // A named pipe without a reader could make the open wait for ever.
      {(root_ / "printer.fifo").string(), "PAGE\r\n", kErrAccess},
  };
  ASSERT_EQ(::mkfifo((root_ / "printer.fifo").c_str(), 0600), 0);
  AtLocation printing(kLocPrintPage);
  for (const auto& k : cases) {
    SetPrinter(k.setting);
    EXPECT_EQ(ErrorOf([&] { Print(k.text); }), k.error) << k.setting;
  }
}

// The process id a printer command wrote to `file`, once it is there.
long CommandPid(const fs::path& file) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!text.empty() && text.back() == '\n') return std::atol(text.c_str());
    ::usleep(10000);
  }
  return 0;
}

// A command that takes nothing, and one that has not ended after its
// input's end: the poll is asked while they keep the printout waiting, its
// giving up leaves the printout open with the command running, and
// CancelJob ends the command even when it ignores SIGTERM.
TEST_F(PlatformFiles, APrinterThatKeepsThePrintoutWaitingAsksThePollAndEndsOnCancel) {
  const fs::path pidFile = root_ / "cmd.pid";
  SetPrinter("|echo $$ > '" + pidFile.string() + "'; trap '' TERM; exec sleep 1000");
  const std::string big(256 * 1024, 'x');  // more than a pipe holds
  for (const bool closing : {false, true}) {
    fs::remove(pidFile);
    Device lpt("LPT1:");
    int polls = 0;
    const Device::Poll poll = [&] { return ++polls < 3; };
    if (closing) {
      ASSERT_TRUE(lpt.Write("PAGE\r\n", poll));
      EXPECT_FALSE(lpt.EndJob(poll));
    } else {
      EXPECT_FALSE(lpt.Write(big, poll));
    }
    EXPECT_EQ(polls, 3) << closing;
    EXPECT_TRUE(lpt.jobOpen()) << closing;
    const long pid = CommandPid(pidFile);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), 0) << closing;
    lpt.CancelJob();
    EXPECT_FALSE(lpt.jobOpen());
    errno = 0;
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << closing;
    EXPECT_EQ(errno, ESRCH) << closing;
  }
}

TEST_F(PlatformFiles, APrinterGetsEachWriteAsItIsMade) {
  fs::path file = root_ / "printer.out";
  fs::path piped = root_ / "piped.out";
  for (const std::string& setting : {file.string(), "|cat >> '" + piped.string() + "'"}) {
    const fs::path& out = setting[0] == '|' ? piped : file;
    SetPrinter(setting);
    Device lpt("LPT1:");
    EXPECT_FALSE(lpt.jobOpen());
    lpt.Write("TITLE\r\n");
    EXPECT_TRUE(lpt.jobOpen());
    if (setting[0] != '|') {
      // A regular printer file is written in blocks: the short printout
      // waits for its end.
      EXPECT_EQ(Slurp(out), "");
    }
    lpt.Write("RECORD\r\n");
    lpt.EndJob();
    EXPECT_FALSE(lpt.jobOpen());
    EXPECT_EQ(Slurp(out), "TITLE\r\nRECORD\r\n") << setting;
  }
}

TEST_F(PlatformFiles, AfterABrokenPipeTheNextWriteStartsTheCommandAgain) {
  // The first start reads nothing; the second prints.
  fs::path started = root_ / "started";
  fs::path out = root_ / "piped.out";
  // The file "started" is the command's memory: the first start finds none, makes it and ends
  // without reading, and a later start finds it and copies its input.
  SetPrinter("|if [ -e '" + started.string() + "' ]; then cat >> '" + out.string() + "'; else touch '" +
             started.string() + "'; fi");
  Device lpt("LPT1:");
  const std::string big(256 * 1024, 'x');  // more than a pipe holds
  EXPECT_EQ(ErrorOf([&] { lpt.Write(big); }), kErrDeviceFault);
  // The failed write has ended the job by itself, so the next write can start a new one without
  // EndJob.
  EXPECT_FALSE(lpt.jobOpen());
  lpt.Write("AGAIN\r\n");
  lpt.EndJob();
  // Nothing of the failed text is sent again; repeating it is the caller's work.
  EXPECT_EQ(Slurp(out), "AGAIN\r\n");
}

TEST_F(PlatformFiles, WithoutAPrinterOpeningThePortGivesDeviceUnavailable) {
  SetPrinter("");
  EXPECT_EQ(PrinterSetting(), "");
  EXPECT_EQ(ErrorOf([] { Device d("LPT1:"); }), kErrDeviceUnavailable);
}

// The names in a directory, sorted.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// While a replace runs, its file is a new regular file beside the target,
// hidden and named after the target, the program and the process, with the
// permissions the replaced file had (those of a new file when there was none)
// but never its set-user-id or set-group-id bit.
TEST_F(PlatformFiles, AReplaceWritesAFreshFileBesideItsTarget) {
  SetDrive('C', root_);
  const mode_t mask = ::umask(022);
  ::umask(mask);
  const std::regex temporary("\\.SETS\\.STL\\.seeker-" + std::to_string(::getpid()) + "-[A-Za-z0-9]{6}");
  struct Case {
    bool earlier;
    mode_t mode;  // of the earlier file
    mode_t want;
  };
  for (const Case c : {Case{true, 0640, 0640}, Case{true, 0604, 0604}, Case{false, 0, 0666 & ~mask},
                       Case{true, 04755, 0755}, Case{true, 02750, 0750}, Case{true, 06774, 0774}}) {
    SCOPED_TRACE(c.want);
    fs::remove(root_ / "SETS.STL");
    if (c.earlier) {
      Touch(root_ / "SETS.STL", "OLD");
      ::chmod((root_ / "SETS.STL").c_str(), c.mode);
      struct stat planted {};
      ASSERT_EQ(::stat((root_ / "SETS.STL").c_str(), &planted), 0);
      ASSERT_EQ(planted.st_mode & 07777, c.mode) << "the earlier file could not be given its bits";
    }
    TextOutput out("C:SETS.STL", TextOutput::Mode::Replace);
    out.Write("NEW");
    std::vector<std::string> names = Names(root_);
    ASSERT_EQ(names.size(), c.earlier ? 2u : 1u);
    const std::string temp = names.front();
    EXPECT_TRUE(std::regex_match(temp, temporary)) << temp;
    struct stat st {};
    ASSERT_EQ(::lstat((root_ / temp).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(st.st_mode & 07777, c.want);
    out.Commit();
    EXPECT_EQ(Names(root_), std::vector<std::string>{"SETS.STL"});
    EXPECT_EQ(Slurp(root_ / "SETS.STL"), "NEW");
    ASSERT_EQ(::stat((root_ / "SETS.STL").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.want);
  }
}

// SEEKER_TEMP_LETTERS names a replace's first temporary file, so that a test
// can plant a file there; when that name is taken another one is made, and
// the file found there is left as it was.
TEST_F(PlatformFiles, TheFirstTemporaryNameCanBeFixedAndATakenOneIsPassedBy) {
  SetDrive('C', root_);
  const std::string fixed = ".SETS.STL.seeker-" + std::to_string(::getpid()) + "-Fixed1";
  ::setenv("SEEKER_TEMP_LETTERS", "Fixed1", 1);
  {
    TextOutput out("C:SETS.STL", TextOutput::Mode::Replace);
    EXPECT_EQ(Names(root_), std::vector<std::string>{fixed});
    out.Commit();
  }
  Touch(root_ / fixed, "PLANTED");
  {
    TextOutput out("C:SETS.STL", TextOutput::Mode::Replace);
    out.Write("NEW");
    EXPECT_EQ(Names(root_).size(), 3u);
    out.Commit();
  }
  ::unsetenv("SEEKER_TEMP_LETTERS");
  EXPECT_EQ(Slurp(root_ / fixed), "PLANTED");
  EXPECT_EQ(Slurp(root_ / "SETS.STL"), "NEW");
  EXPECT_EQ(Names(root_).size(), 2u);
}

// The next replace in a directory removes the temporary files of processes
// that no longer run, and nothing else: not those of a running process, not
// names of another shape, not a link shaped like one.
TEST_F(PlatformFiles, TemporaryFilesOfEndedProcessesGoAtTheNextReplace) {
  SetDrive('C', root_);
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = std::to_string(child);
  Touch(root_ / "VICTIM.TXT", "MINE");
  const std::vector<std::string> stale = {".SETS.STL.seeker-" + dead + "-abcDE1", ".OTHER.CSV.seeker-" + dead + "-zz9ZZ9"};
  const std::vector<std::string> kept = {
      ".SETS.STL.seeker-1-abcdef",               // process 1 runs
      ".SETS.STL.seeker-" + dead + "-abcde",     // five letters
      "SETS.STL.seeker-" + dead + "-abcdef",     // not hidden
      ".SETS.STL.seeker-" + dead + "x-abcdef",   // no PID
      ".SETS.STL.tmp-" + dead,
  };
  for (const auto& n : stale) Touch(root_ / n);
  for (const auto& n : kept) Touch(root_ / n);
  const std::string link = ".LINK.seeker-" + dead + "-qwerty";
  fs::create_symlink(root_ / "VICTIM.TXT", root_ / link);
  {
    TextOutput out("C:SETS.STL", TextOutput::Mode::Replace);
    out.Write("NEW");
    out.Commit();
  }
  std::vector<std::string> want = kept;
  want.push_back(link);
  want.push_back("SETS.STL");
  want.push_back("VICTIM.TXT");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Names(root_), want);
  EXPECT_EQ(Slurp(root_ / "VICTIM.TXT"), "MINE");
}

// A replace ended by SIGTERM, SIGINT or SIGHUP leaves the earlier file and
// no temporary file: the signal still ends the process as it would have.
TEST_F(PlatformFiles, AnEndingSignalRemovesTheTemporaryFile) {
  SetDrive('C', root_);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    Touch(root_ / "SETS.STL", "OLD");
    const pid_t child = ::fork();
    if (child == 0) {
      TextOutput out("C:SETS.STL", TextOutput::Mode::Replace);
      out.Write("NEW");
      ::raise(sig);
      ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(Names(root_), std::vector<std::string>{"SETS.STL"});
    EXPECT_EQ(Slurp(root_ / "SETS.STL"), "OLD");
  }
}

TEST(ErrnoMapping, OperatingSystemFailuresTakeTheProgramsNumbers) {
  struct Case { int err; int number; };
  // The numbers are written out here, so a change to a mapping shows even if the named constants
  // change with it.
  for (const Case k : {Case{ENOENT, 53}, Case{ENOSPC, 61}, Case{EDQUOT, 61}, Case{ENXIO, 68}, Case{ENODEV, 68},
                       Case{EIO, 71}, Case{EACCES, 75}, Case{EPERM, 75}, Case{EMFILE, 75}, Case{ENFILE, 75},
                       Case{ENOTDIR, 76}, Case{ENOMEM, 7}}) {
    EXPECT_EQ(MapErrno(k.err), k.number) << k.err;
  }
}

}  // namespace
}  // namespace seeker
