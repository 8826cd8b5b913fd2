// Record formatting: turns one company record into what output shows of it.
// In the layout mode it fills the line buffer with the lines of a Mailing
// Label, a Target Market Card or a Complete Company Profile; in the two
// export modes it only computes the text of each chosen export field. It
// reads records, notes, value texts and the dictionary's facts of output
// through FormatSources and never touches the screen or the keyboard, so the
// viewer, the printer and every export form share it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/dictionary.h"
#include "options/settings.h"
#include "search/notes.h"

namespace seeker {

// The output formats.
constexpr int kMailingLabel = 1;
constexpr int kTargetMarketCard = 2;
constexpr int kCompanyProfile = 3;

enum class FormatMode { Layout, CommaDelimited, FixedField };

// Line widths of the formats and the width every label text is cut to.
constexpr int kProfileLineWidth = 76;
constexpr int kCardLineWidth = 47;
constexpr int kLabelTextWidth = 30;
constexpr int kLabelBaseWidth = 34;  // plus the spaces between labels
constexpr int kLineBufferLines = 200;
constexpr int kLineBufferBytes = 15200;
constexpr int kLabelLines = 6;  // lines 0 to 5 of a label

// The line width w of a format.
int LineWidthOf(int format, int spacesBetweenLabels);

// The dictionary's facts a layout is made of. The views stay valid as long
// as the dictionary they were taken from is unchanged.
struct FormatDictionary {
  std::span<const OutputTemplate> templates;  // format n at n: codes and label numbers
  std::span<const std::string> labelTexts;    // label n at n
  std::span<const int> searchFieldOf;         // record field n at n: its search field
  std::span<const int> entryTypes;            // search field n at n: its entry type
  std::string_view stateText;                 // the state after every city
  int codeWidth = 0;                          // digits of one coded value in a record
  std::array<int, 3> noteLength{0, 1, 1};     // note 1 and 2: their record length
};
FormatDictionary FormatDictionaryOf(const Dictionary& d);
// The facts of the loaded dictionary.
FormatDictionary LoadedFormatDictionary();

// What the formatter reads. The defaults read the database: the record
// through the record store, the notes through the note files, value texts
// and the layout facts through the dictionary. Tests put in tables of their
// own.
struct FormatSources {
  std::string (*recordText)(uint32_t record);
  RecordNotes (*recordNotes)(uint32_t record);
  std::string (*valueText)(int field, int value);  // trailing blanks removed
  FormatDictionary (*dictionaryFacts)() = LoadedFormatDictionary;
};
extern FormatSources formatSources;
void ResetFormatSources();

// The settings a run formats with, taken from the Settings when it starts.
struct FormatSettings {
  int labelFormat = 1;         // 1 Company First, 2 Name First, 3 List No Name
  std::string fixedLabelCode = "OFF";
  int variableLabelCode = 4;   // 1 area code, 2 primary SIC, 3 employees, 4 none
  std::string alternativeTitle = "OFF";
  PriorityOrder priority{1, 2, 3, 4, 5, 6, 7, 8};  // 0 = an empty place
  int spacesBetweenLabels = 0;
  bool screen = false;         // a label's heading line is one character 0
};
FormatSettings FormatSettingsOf(const Settings& s = settings);

// The line buffer: line l, column a (both from 0) is the slot of w
// characters at byte (l * across + a) * w, so that line l of a row of labels
// is one run of w * across characters.
struct LineBuffer {
  uint8_t* bytes = nullptr;  // kLineBufferBytes
  int width = kProfileLineWidth;
  int across = 1;

  void Put(int line, int column, std::string_view text);
  std::string Get(int line, int column) const;
  // Line l with every label across.
  std::string Row(int line) const;
};
// The line buffer of the run, in the layout area's line area.
LineBuffer RunLineBuffer(int width, int across);

struct FormatRequest {
  uint32_t record = 0;
  int format = kCompanyProfile;
  FormatMode mode = FormatMode::Layout;
  int labelColumn = 0;                     // labels side by side: the column
  const std::vector<int>* exportCodes = nullptr;  // export modes: the chosen fields' codes
};

struct FormattedRecord {
  int lastLine = -1;            // the last line used, -1 for none
  bool note1 = false;           // note 1 has a line
  bool note2 = false;
  bool contactExecutive = false;  // code 115: the contact line came from an executive field
  RecordNotes notes;            // the notes as read (empty when not needed)
  int itemCount = 0;            // the items laid out after the format's rules, or the export fields
  std::vector<std::string> items;  // position i at items[i]; export modes: field i of the choice
  std::string name;             // the company name up to its first " - ", in every mode
};

// Formats one record. In the layout mode the lines go to the buffer's
// column; in the export modes only the items are computed.
FormattedRecord FormatRecord(const FormatRequest& request, const FormatSettings& options, LineBuffer& buffer);

// Replaces the coded values of a text of record field f by their value
// texts (SIC codes as a run of n-digit values, other fields as one number).
std::string ExpandCodes(std::string_view text, int recordField, FormatMode mode, int codeWidth);

// The contact line by the personnel priority, and whether an executive
// field gave it.
struct ContactLine {
  std::string text;
  bool executive = false;
};
ContactLine ChooseContact(std::string_view record, std::string_view note1, const FormatSettings& options);

// Writes the captioned note lines at the end of a laid-out record: a note
// that has a line already is rewritten in place, a new one is added.
// Returns the new last line; the flags follow.
int AppendNoteLines(LineBuffer& buffer, int format, const RecordNotes& notes, bool& note1, bool& note2, int lastLine,
                    int column = 0);

// Lines after a label's last line up to line 5 get one blank (labels side
// by side); returns 5.
int FillLabelColumn(LineBuffer& buffer, int column, int lastLine);
// Lines 0 to 5 of a column with no record in an incomplete row get one blank.
void BlankLabelColumn(LineBuffer& buffer, int column);

// A text without its leading "0" characters.
std::string StripZeros(std::string_view text);

}  // namespace seeker
