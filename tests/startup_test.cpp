// The first screen, its colour choice and the loading message, through the real program.
#include <gtest/gtest.h>

#include "frame/globals.h"
#include "frame/startup.h"
#include "platform/keyboard.h"
#include "run_seeker.h"
#include "ui/screen.h"

namespace seeker {
namespace {

using testing::RunSeeker;

TEST(FirstScreen, LinesBoxAndPromptInColour) {
  auto run = RunSeeker("first", "<Dump first>");
  EXPECT_EQ(run.status, 0) << run.stderrText;
  auto s = run.screen("first");
  ASSERT_EQ(s.text.size(), 25u);
  EXPECT_EQ(s.At(19, 15, 52), " If the words PRESS ENTER TO CONTINUE are not clear ");
  EXPECT_EQ(s.At(20, 15, 47), " below, then PRESS ALT-C before continuing...  ");
  EXPECT_EQ(s.At(18, 14, 1), "┌");
  EXPECT_EQ(s.At(21, 67, 1), "┘");
  EXPECT_EQ(s.AttrAt(19, 15), 0x07);
  EXPECT_EQ(s.At(25, 28, 25), " PRESS ENTER TO CONTINUE ");
  EXPECT_EQ(s.AttrAt(25, 28), 0x74);
  EXPECT_EQ(s.AttrAt(25, 52), 0x74);
}

TEST(FirstScreen, AltCSwitchesToMonochromeAndBackAgain) {
  auto run = RunSeeker("altc", "<Alt-C><Dump mono><Alt-C><Dump colour>");
  EXPECT_EQ(run.status, 0) << run.stderrText;
  auto mono = run.screen("mono");
  EXPECT_EQ(mono.AttrAt(25, 28), 0x70);
  EXPECT_EQ(mono.AttrAt(1, 1), 0x07);   // the screen behind is cleared to 0x07
  EXPECT_EQ(mono.AttrAt(19, 15), 0x07);
  EXPECT_EQ(mono.At(19, 15, 52), " If the words PRESS ENTER TO CONTINUE are not clear ");
  auto colour = run.screen("colour");
  EXPECT_EQ(colour.AttrAt(25, 28), 0x74);
  EXPECT_EQ(colour.AttrAt(1, 1), 0x17);  // cleared in the colour scheme's normal colours
}

TEST(FirstScreen, MonochromeFromTheStartWithMonoOrNoColor) {
  for (const auto& [args, env] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--mono"}, ""}, {{}, "NO_COLOR=1"}}) {
    auto run = RunSeeker("mono-start", "<Dump first>", args, env);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.screen("first").AttrAt(25, 28), 0x70) << env;
  }
}

TEST(LoadingMessage, BoxAndBlinkingText) {
  System().bios.equipment = 0x20;
  TestAdapter();
  SetColours(palette.normalFg, palette.normalBg, palette.normalBg);
  ClearScreen();
  ShowLoadingMessage();
  const TextPage& page = System().page;
  std::string text;
  for (int c = 30; c < 54; ++c) text += static_cast<char>(page.ch(14, c));
  EXPECT_EQ(text, "    Loading Seeker...   ");
  EXPECT_EQ(page.attr(14, 30), 0x8E);  // yellow blinking on black
  EXPECT_EQ(page.attr(13, 29), 0x0E);
  EXPECT_EQ(page.ch(13, 29), 218);
  EXPECT_EQ(page.ch(15, 54), 217);
}

TEST(StartUp, KeysTypedDuringLoadingNeverReachTheTitleScreens) {
  // Without a database the drive search ends on the missing-file screen;
  // the keys typed ahead with Enter are dropped, so the screen stays.
  auto run = RunSeeker("typeahead", "<Enter><Ahead>xyz</Ahead>", {"--drive", "D=."});
  EXPECT_EQ(run.status, 1) << run.stderrText;
  auto s = run.last();
  ASSERT_EQ(s.text.size(), 25u);
  EXPECT_EQ(s.At(1, 1, 29), "SYSTEM FILE MISSING FROM DISK");
}

TEST(AdapterTest, EquipmentByteDecidesSchemeAndSegment) {
  struct Case { uint8_t equipment; int scheme; uint16_t segment; };
  for (const Case c : {Case{0x30, 0, 0xB000}, Case{0x20, 1, 0xB800}, Case{0x10, 1, 0xB800}}) {
    System().bios.equipment = c.equipment;
    TestAdapter();
    EXPECT_EQ(palette.colourScheme, c.scheme);
    EXPECT_EQ(palette.colourAdapter, c.scheme);
    EXPECT_EQ(VideoSegment(), c.segment);
    TogglePalette();  // the scheme changes, the segment stays
    EXPECT_EQ(VideoSegment(), c.segment);
    EXPECT_EQ(palette.colourAdapter, c.scheme);
  }
  System().bios.equipment = 0x20;
  TestAdapter();
}

}  // namespace
}  // namespace seeker

namespace seeker {
namespace {

TEST(DataNotice, ThePartsPrintoutsUseStandWhole) {
  EXPECT_EQ(dataNotice.substr(4, 20), " CALDEN VANTORIUM CO");  // characters 5 to 24
  EXPECT_EQ(dataNotice[24], ' ');
  EXPECT_EQ(dataNotice.substr(25, 27), "OHIO MANUFACTURERS REGISTER");  // 26 to 52
  EXPECT_EQ(dataNotice.substr(5), "CALDEN VANTORIUM CO OHIO MANUFACTURERS REGISTER - SAMPLE DATA");  // from the sixth
}

}  // namespace
}  // namespace seeker
