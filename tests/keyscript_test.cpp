// Key script syntax and the headless backend's two kinds of read.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/keyboard.h"
#include "platform/keyscript.h"
#include "platform/failure.h"

namespace seeker {
namespace {

// Function and cursor keys become extended keys with a scan code, the others characters with their
// code. Line breaks in a script are skipped, so Enter has to be written as a token, and "<" needs
// <LT>. The parser keeps Alt with a digit as its own scan code; it turns into a function key only
// when read.
TEST(KeyScript, NamedKeysAndCharacters) {
  struct Case { const char* text; std::vector<Key> keys; };
  const Case cases[] = {
      {"ab", {Key::Character('a'), Key::Character('b')}},
      {"<F1><F10><Enter><Esc><Tab><BS>", {Key::Extended(59), Key::Extended(68), Key::Character(13),
                                          Key::Character(27), Key::Character(9), Key::Character(8)}},
      {"<Up><Down><Left><Right><PgUp><PgDn><Home><End>",
       {Key::Extended(72), Key::Extended(80), Key::Extended(75), Key::Extended(77), Key::Extended(73),
        Key::Extended(81), Key::Extended(71), Key::Extended(79)}},
      {"<Ctrl-PgUp><Ctrl-PgDn><Ctrl-Home><Ctrl-End><Ctrl-Left><Ctrl-Right>",
       {Key::Extended(132), Key::Extended(118), Key::Extended(119), Key::Extended(117), Key::Extended(115),
        Key::Extended(116)}},
      {"<Alt-C><Alt-U><Alt-P><Alt-R><Alt-J>",
       {Key::Extended(46), Key::Extended(22), Key::Extended(25), Key::Extended(19), Key::Extended(36)}},
      // The stand-ins for function keys a terminal keeps for itself: Alt with
      // a digit (Alt-1 is 120 .. Alt-9 128, Alt-0 129) and Ctrl-C as F10.
      {"<Alt-1><Alt-5><Alt-9><Alt-0>",
       {Key::Extended(120), Key::Extended(124), Key::Extended(128), Key::Extended(129)}},
      {"<Ctrl-C>", {Key::Extended(68)}},
      {"a\nb\r\n<LT>", {Key::Character('a'), Key::Character('b'), Key::Character('<')}},
      {"\xE2\x88\x9A", {Key::Character(251)}},  // the check mark typed as UTF-8
  };
  for (const auto& c : cases) {
    auto items = ParseKeyScript(c.text);
    std::vector<Key> got;
    for (const auto& i : items) got.push_back(i.key);
    EXPECT_EQ(got, c.keys) << c.text;
  }
}

// Lines and columns count from 1. In the first case the blank after the line break is column 1, so
// the token starts at column 2. Only part of each message is compared, which lets some rows leave
// out the position.
TEST(KeyScript, RefusesUnknownTokensNamingThemAndTheirPlace) {
  struct Case { const char* text; const char* message; };
  const Case cases[] = {
      {"ab\n <F11>", "unknown key \"<F11>\" at line 2, column 2"},
      {"<Enter", "unclosed \"<\" at line 1, column 1"},
      {"<Idle x>", "unknown key \"<Idle x>\" at line 1, column 1"},
      {"<Dump ../x>", "unknown key \"<Dump ../x>\""},
      {"<Ahead>ab", "<Ahead> without </Ahead>"},
      {"</Ahead>", "unknown key \"</Ahead>\""},
      {"<Busy>", "<Busy> not followed by a key"},
      {"<Alt-10>", "unknown key \"<Alt-10>\""},
      {"<Ctrl-D>", "unknown key \"<Ctrl-D>\""},
  };
  for (const auto& c : cases) {
    try {
      ParseKeyScript(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Use puts a script behind the global keyboard and flushes it, so keys buffered earlier cannot
// reach the test. Script keys survive that flush because they are not in the buffer until they are
// delivered or sent ahead. TearDown takes the backend out again.
class ScriptRead : public ::testing::Test {
 protected:
  void Use(const char* script) {
    InstallBackend(std::make_unique<ScriptBackend>(ParseKeyScript(script), ::testing::TempDir(), true));
    System().keyboard.Flush();
  }
  void TearDown() override { InstallBackend(nullptr); }
  Keyboard& kb() { return System().keyboard; }
  uint32_t ticks() { return System().backend->Ticks(); }
};

TEST_F(ScriptRead, AltWithADigitIsReadAsItsFunctionKey) {
  Use("<Alt-1><Alt-2><Alt-3><Alt-4><Alt-5><Alt-6><Alt-7><Alt-8><Alt-9><Alt-0><Ctrl-C><Alt-C>1");
  // Scan codes 120 to 129 are lowered by 61 on reading, so Alt-1 gives 59 and Alt-0 gives 68. The
  // second 68 is Ctrl-C, which the parser has already made F10.
  const int want[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 68};
  for (int scan : want) EXPECT_EQ(kb().Wait(), Key::Extended(static_cast<uint8_t>(scan))) << "F" << scan - 58;
  EXPECT_EQ(kb().Wait(), Key::Extended(kScanAltC)) << "Alt with a letter stays itself";
  EXPECT_EQ(kb().Wait(), Key::Character('1')) << "a digit stays itself";
}

// The interrupt poll looks at the next key only. It finds x, which is not marked busy, returns
// nothing and leaves x for the normal read. Once x is gone, the marked Esc is next and the poll
// takes it.
TEST_F(ScriptRead, InterruptPollsTakeOnlyBusyKeys) {
  Use("x<Busy><Esc>");
  EXPECT_TRUE(kb().Read(ReadKind::Interrupt).none());
  EXPECT_EQ(kb().Wait(), Key::Character('x'));
  EXPECT_EQ(kb().Read(ReadKind::Interrupt), Key::Character(kEscape));
}

// Each waiting poll that finds no key advances the clock by one tick, so 73 polls use up <Idle 73>
// without real time passing. Tests of timeouts can rely on the exact count.
TEST_F(ScriptRead, IdlePollsAdvanceTheVirtualClock) {
  Use("<Idle 73>q");
  for (int i = 0; i < 73; ++i) ASSERT_TRUE(kb().Read(ReadKind::Waiting).none());
  EXPECT_EQ(ticks(), 73u);  // four seconds at 18.2 ticks a second
  EXPECT_EQ(kb().Read(ReadKind::Waiting), Key::Character('q'));
  EXPECT_EQ(ticks(), 73u);  // a poll that finds a key takes no time
}

// Taking Enter moves the three keys after it into the keyboard buffer, as if typed while the
// program was busy. Flush empties that buffer only; z is still in the script and arrives next.
TEST_F(ScriptRead, AheadKeysWaitInTheBufferAndFlushDropsThem) {
  Use("<Enter><Ahead>abc</Ahead>z");
  EXPECT_EQ(kb().Wait(), Key::Character(kEnter));
  EXPECT_EQ(kb().pending(), 3u);
  kb().Flush();
  EXPECT_EQ(kb().Wait(), Key::Character('z'));
}

// A wait with no keys left would otherwise never return. It throws ProgramEnd, which unwinds the
// program under test with a normal status.
TEST_F(ScriptRead, AUsedUpScriptEndsTheProgramWithStatusZero) {
  Use("a");
  kb().Wait();
  try {
    kb().Wait();
    FAIL() << "no end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
}

}  // namespace
}  // namespace seeker

namespace seeker {
namespace {

// Runs the real program through the shell with its output discarded. If it is killed by a signal
// there is no exit status, and the -1 used in its place matches none of the expected values.
TEST(CommandLine, WrongOptionsExitWithTwoAndHelpWithZero) {
  struct Case { const char* args; int status; };
  for (const Case c : {Case{"--bogus", 2}, Case{"--dump-dir /no/such/dir --keys x", 2},
                       Case{"--drive 5", 2}, Case{"--help", 0}, Case{"--version", 0}}) {
    std::string cmd = std::string(SEEKER_BINARY) + " " + c.args + " > /dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, c.status) << c.args;
  }
}

// Collects standard output only, and drops the exit status. If the command cannot be started the
// result is empty, so the comparisons in the callers fail.
std::string OutputOf(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

TEST(CommandLine, HelpGivesEveryOptionALineOfItsOwn) {
  const std::string help = OutputOf(std::string(SEEKER_BINARY) + " --help");
  // The blank that ends each entry belongs to the search: it makes the match stop at the end of
  // the option and its argument.
  for (const char* option : {"--drive X=DIR ", "--printer FILE ", "--mono ", "--keys FILE ", "--dump-dir DIR ",
                             "--screen PATH ", "--help ", "--version "}) {
    size_t at = help.find(option);
    ASSERT_NE(at, std::string::npos) << option;
    // For an option on the first line rfind finds no line break and returns npos; adding 1 wraps
    // that to 0, the start of the text. A last line without a line break works too, since substr
    // stops at the end.
    size_t lineStart = help.rfind('\n', at) + 1;
    size_t lineEnd = help.find('\n', at);
    std::string line = help.substr(lineStart, lineEnd - lineStart);
    EXPECT_LE(line.size(), 80u) << line;
    // The option, then its description on the same line.
    EXPECT_NE(line.find_first_not_of(' ', at - lineStart + std::string(option).size()), std::string::npos) << line;
  }
}

TEST(CommandLine, BothProgramsTellTheirVersion) {
  EXPECT_EQ(OutputOf(std::string(SEEKER_BINARY) + " --version"), std::string("seeker ") + SEEKER_VERSION + "\n");
#ifdef SEEKER_BUILDER
  // Built in only when the build defines the second program's path. The whole output is compared,
  // so any extra line would fail.
  EXPECT_EQ(OutputOf(std::string(SEEKER_BUILDER) + " --version"),
            std::string("seeker-build ") + SEEKER_VERSION + "\n");
#endif
}

}  // namespace
}  // namespace seeker
