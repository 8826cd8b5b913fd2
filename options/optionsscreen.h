// The options screen (F2): one row per option, ENTER steps a row's choice or
// opens its dialog; and the start-up hook-up of the options subsystem.
#pragma once

namespace seeker {

// Runs the options screen until the user leaves it with a function key;
// currentMenu is then that key's menu.
void OptionsScreen();

// Start-up: builds the settings and the label masks, registers the options
// screen for MENU_OPTIONS with the main loop and gives the main screen the
// derived set numbers and the device label.
void InstallOptions();

// The texts of the two text dialogs of the options screen.
inline constexpr const char* kAskNewPrefix = "Please enter a new ";
inline constexpr const char* kAskTitle = "printout title:";
inline constexpr const char* kAskExportPrefix = "export file prefix:";
inline constexpr const char* kExportNameLine1 = "(file name will be - prefix.CSV for comma delimited";
inline constexpr const char* kExportNameLine2 = "                     prefix.FFF for fixed field    ";
constexpr int kOptionTextWidth = 40;
constexpr int kOptionsHelpTopic = 2;

}  // namespace seeker
