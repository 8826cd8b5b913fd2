// A program without its output module: a copy of the program alone in a
// directory starts as ever, but a PDF printout and a workbook export are
// refused with the "device not available" disk error, leave no file, keep
// the set list, and the console says which module was missing.
#ifdef SEEKER_BUILDER

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_seeker.h"

namespace seeker::testing {
namespace {

namespace fs = std::filesystem;

const std::string kStart = "<Enter><Idle 2><Enter><Enter>";
// TOOL: set 1 of the bundled sample; the Sets menu follows.
const std::string kToolSet = kStart + Item(2) + "TOOL<Enter>";

struct Case {
  const char* name;
  std::string keys;  // from the Sets menu of set 1 to the step that needs the module, then <Dump err>
  std::vector<std::string> args;
  const char* file;  // what the run would have written, in its directory
};

TEST(OutputModule, WithoutItPrintoutsDrawnAndWorkbooksAreRefusedAndSaid) {
  const fs::path alone = fs::temp_directory_path() / ("seeker-alone-" + std::to_string(::getpid()));
  fs::remove_all(alone);
  fs::create_directories(alone);
  RemoveAtExit(alone);
  fs::copy_file(SEEKER_BINARY, alone / "seeker");
  const std::string binary = (alone / "seeker").string();
  const std::string said = "seeker: PDF printouts and workbooks need the module \"" +
                           (alone / "seeker-output.so").string() + "\", which is not installed\n";

  const std::vector<Case> cases = {
      // Print a Set, mailing labels from record 1, the start label question.
      {"pdf", Item(5) + "1<Enter>" + Item(1) + Item(1) + Item(1) + "1<Enter><Dump ask><Enter><Dump err>",
       {"--printer", "labels.pdf", "--label-sheet", "LETTER-30"}, "labels.pdf"},
      // Export Data, the workbook form, the company name field, the size
      // estimate answered Y, the stored order, the name.
      {"xlsx", Item(6) + "1<Enter>" + Item(4) + "<Home><F9><Enter>Y<Enter><Enter>" + Item(1) + "BOOK<Enter><Dump err>", {},
       "BOOK.XLSX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path drive = CopyOfSample(std::string("module-") + c.name);
    if (drive.empty()) GTEST_SKIP() << "no bundled sample in this build";
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--drive", "D=" + drive.string()});
    const testing::Run run = RunSeeker(std::string("module-") + c.name, kToolSet + c.keys + "<Enter><F5><Dump sets>", args,
                              "", binary);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const Screen err = run.screen("err");
    EXPECT_TRUE(Shows(err, "DISK RELATED ERROR! 68")) << err.Dump();
    EXPECT_TRUE(Shows(err, "The device is not available")) << err.Dump();
    EXPECT_EQ(run.stderrText, said);
    EXPECT_TRUE(Shows(run.screen("sets"), "COMPANY NAME: TOOL")) << run.screen("sets").Dump();
    EXPECT_FALSE(fs::exists(run.dir / c.file));
    for (const auto& e : fs::directory_iterator(run.dir)) {
      EXPECT_NE(e.path().filename().string().front(), '.') << "left behind: " << e.path();
    }
  }
}

}  // namespace
}  // namespace seeker::testing

#endif
