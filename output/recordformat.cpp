// Record formatting: the item texts of a record for the three output formats
// and the two export modes, the format rules of the Mailing Label, the Target
// Market Card and the Complete Company Profile, the line layout into the line
// buffer, labels side by side and the captioned note lines.
#include "output/recordformat.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "database/dictionary.h"
#include "database/filelayouts.h"
#include "database/records.h"
#include "sets/hitstore.h"
#include "sets/workmem.h"
#include "ui/dialogs.h"

namespace seeker {

namespace {

std::string DefaultRecordText(uint32_t record) { return ReadRecord(record); }
RecordNotes DefaultRecordNotes(uint32_t record) { return ReadNotes(DatabaseNoteFiles(), record); }
std::string DefaultValueText(int field, int value) { return ValueText(field, value); }

// A note file's record length; a file without one has records of one byte.
int NoteLength(const Dictionary& d, int file) {
  const bool known = file >= 1 && static_cast<size_t>(file) < d.recordLength.size();
  return known && d.recordLength[static_cast<size_t>(file)] > 0 ? d.recordLength[static_cast<size_t>(file)] : 1;
}

// Search fields and record fields with a fixed role.
constexpr int kSicListField = 10;       // search field of the SIC code list
constexpr int kExecutiveTitleField = 8; // search field whose values name the executives
constexpr int kFirstExecutive = 15;     // record fields 15 to 20
constexpr int kSicCodesField = 21;      // record field of the SIC codes

// Label texts used by number.
constexpr int kContinuationLabel = 1;
constexpr int kDivisionLabel = 3;

// The label text width, and the columns of side-by-side values.
constexpr size_t kTextWidth = kLabelTextWidth;
constexpr size_t kRightColumn = 53;  // profile: the right-hand column starts after it

bool IsOff(std::string_view setting) { return setting.empty() || setting == "OFF" || setting == "off"; }

// Cuts the text in place to at most `width` characters.
void CutTo(std::string& text, size_t width) {
  if (text.size() > width) text.resize(width);
}

// left, padded with blanks (or cut) to `width`, then right.
void PadAndAppend(std::string& left, size_t width, std::string_view right) {
  left.resize(width, ' ');
  left.append(right);
}

// text + ", " + state + two blanks + zip: city, state and ZIP code on one line.
void AppendStateAndZip(std::string& city, std::string_view state, const std::string& zip) {
  city.reserve(city.size() + 4 + state.size() + zip.size());
  city.append(", ").append(state).append("  ").append(zip);
}

// The text with its first characters replaced by `head`.
std::string WithHead(const std::string& text, std::string_view head) {
  return std::string(head) + text.substr(std::min(text.size(), head.size()));
}

// A text read as a number: leading blanks, a sign, then digits up to the
// first other character; no digits read as 0.
int TextNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000000; ++i) value = value * 10 + (text[i] - '0');
  return static_cast<int>(negative ? -value : value);
}

// Entry n of a table indexed from 1, 0 outside it.
int EntryAt(std::span<const int> table, int n) {
  return n >= 1 && static_cast<size_t>(n) < table.size() ? table[static_cast<size_t>(n)] : 0;
}

int SearchFieldOf(const FormatDictionary& facts, int recordField) { return EntryAt(facts.searchFieldOf, recordField); }

bool IsCodedList(const FormatDictionary& facts, int recordField) {
  return EntryAt(facts.entryTypes, SearchFieldOf(facts, recordField)) == kEntryCodedList;
}

const std::string& LabelText(const FormatDictionary& facts, int label) {
  static const std::string none;
  const auto& texts = facts.labelTexts;
  return label >= 0 && static_cast<size_t>(label) < texts.size() ? texts[static_cast<size_t>(label)] : none;
}

// The text before the first " - " of a name, and the text after it.
std::string_view NameBefore(std::string_view name) {
  size_t at = name.find(" - ");
  return at == std::string_view::npos ? name : name.substr(0, at);
}
std::string_view NameAfter(std::string_view name) {
  size_t at = name.find(" - ");
  return at == std::string_view::npos ? std::string_view() : name.substr(at + 3);
}

constexpr int kFirstMarker = format::kRecordFieldMarkerBase + 1;

std::string ExpandWith(const FormatDictionary& facts, std::string_view text, int recordField, FormatMode mode,
                       int codeWidth);

// What one record's formatting works on.
struct Formatting {
  const FormatRequest& request;
  const FormatSettings& options;
  const FormatDictionary& facts;
  FormattedRecord& out;
  std::string record;
  bool notesRead = false;
  bool indexed = false;
  // Where each marker byte (127 to 255) first stands; records are shorter
  // than 32768 bytes.
  std::array<uint16_t, 256 - kFirstMarker> first{};

  // Field n, as the record store's field accessor gives it, from one pass
  // over the record.
  std::string_view Field(int n) {
    const int opening = format::kRecordFieldMarkerBase + n;
    if (n < 1 || opening > 255) return {};
    if (!indexed) {
      first.fill(kAbsent);
      const size_t n = std::min<size_t>(record.size(), kAbsent);
      for (size_t i = 0; i < n; ++i) {
        auto b = static_cast<uint8_t>(record[i]);
        if (b >= kFirstMarker && first[b - kFirstMarker] == kAbsent) first[b - kFirstMarker] = static_cast<uint16_t>(i);
      }
      indexed = true;
    }
    auto at = [&](int marker) { return first[static_cast<size_t>(marker - kFirstMarker)]; };
    size_t from = at(opening) == kAbsent ? 0 : at(opening) + size_t{1};
    size_t to = opening + 1 <= 255 && at(opening + 1) != kAbsent ? at(opening + 1) : record.size();
    if (to < from) return {};
    return std::string_view(record).substr(from, to - from);
  }
  static constexpr uint16_t kAbsent = 0xFFFF;
  // The notes, read the first time they are needed.
  const RecordNotes& Notes() {
    if (!notesRead) {
      out.notes = formatSources.recordNotes(request.record);
      notesRead = true;
    }
    return out.notes;
  }
};

// The text of record field c: coded values expanded (the size class keeps
// its estimate flag "E" behind), the employee count without leading zeros.
std::string RecordFieldText(int code, Formatting& work) {
  const FormatDictionary& facts = work.facts;
  std::string text(work.Field(code));
  if (IsCodedList(facts, code)) {
    if (code == 5) {
      if (text.size() == 1) {
        text.clear();
      } else if (!text.empty()) {
        char flag = text.front();
        text = ExpandWith(facts, text.substr(text.size() - 1), code, work.request.mode, facts.codeWidth);
        if (flag == 'E') text += "  E";
      }
    } else {
      text = ExpandWith(facts, text, code, work.request.mode, facts.codeWidth);
    }
  }
  if (code == 12) text = StripZeros(text);
  return text;
}

// The text of field code c before any label text: a record field's text, or
// one of the composed items (notes, label code, contact, name parts, state,
// size class parts, SIC code parts).
std::string CodeText(int code, Formatting& work) {
  const FormatMode mode = work.request.mode;
  const FormatDictionary& facts = work.facts;
  if (code >= 1 && code <= 100) return RecordFieldText(code, work);
  switch (code) {
    case 101:
    case 102: {
      const int k = code - 100;
      std::string note = work.Notes().text[static_cast<size_t>(k)];
      if (!note.empty()) {
        (k == 1 ? work.out.note1 : work.out.note2) = true;
        // Laid out, a note is its whole record, blanks up to the record
        // length included, so that a text joined after it keeps its column;
        // the exports take the text alone.
        if (mode == FormatMode::Layout) {
          const size_t length = static_cast<size_t>(facts.noteLength[static_cast<size_t>(k)]);
          if (note.size() < length) note.resize(length, ' ');
        }
      }
      return note;
    }
    case 110:
      return IsOff(work.options.fixedLabelCode) ? std::string() : work.options.fixedLabelCode;
    case 115: {
      ContactLine contact = ChooseContact(work.record, work.Notes().text[1], work.options);
      work.out.contactExecutive = contact.executive;
      return std::move(contact.text);
    }
    case 120:
      return std::string(NameBefore(work.Field(1)));
    case 121:
      return std::string(NameAfter(work.Field(1)));
    case 122:
      return std::string(facts.stateText);
    case 123: {
      std::string_view size = work.Field(5);
      return ExpandWith(facts, size.substr(std::min<size_t>(1, size.size())), 5, mode, 3);
    }
    case 124:
      return !work.Field(5).empty() && work.Field(5).front() == 'E' ? "E" : "";
    case 125:
      return ExpandWith(facts, work.Field(kSicCodesField).substr(0, 3), kSicCodesField, mode, 3);
    case 126: {
      std::string_view codes = work.Field(kSicCodesField);
      return codes.size() > 3 ? ExpandWith(facts, codes.substr(3), kSicCodesField, mode, 3) : std::string();
    }
    default:
      return std::string();
  }
}

// A laid-out item: "N/A" for a missing value that the reader expects, and
// the label text in front of a text that is there.
std::string LayoutItem(const FormatDictionary& facts, int code, int label, std::string text) {
  bool missing = code == 5 ? text.empty() || text == " "
                           : text.empty() && (code == 7 || code == 8 || code == 9 || code == 11 || code == 12 || code == 13);
  if (missing) text = "N/A";
  const std::string& prefix = LabelText(facts, label);
  if (text.empty() || prefix.empty()) return text;
  std::string out;
  out.reserve(prefix.size() + text.size());
  out.append(prefix).append(text);
  return out;
}

// The variable label code of a label.
std::string VariableLabelCode(Formatting& work) {
  switch (work.options.variableLabelCode) {
    case 1:
      return std::string(work.Field(8).substr(0, 3));
    case 2: {
      std::string sic = ExpandWith(work.facts, work.Field(kSicCodesField), kSicCodesField, FormatMode::FixedField,
                                   work.facts.codeWidth);
      CutTo(sic, 4);
      return sic;
    }
    case 3:
      return StripZeros(work.Field(12));
    default:
      return std::string();
  }
}

int MailingLabelRules(std::vector<std::string>& it, Formatting& work) {
  const FormatSettings& o = work.options;
  AppendStateAndZip(it[4], work.facts.stateText, it[6]);
  it[1] = o.labelFormat == 3 ? std::string() : ChooseContact(work.record, work.Notes().text[1], o).text;
  std::string company = it[2];
  if (it[2].size() > kTextWidth) it[2].resize(NameBefore(it[2]).size());
  CutTo(it[2], kTextWidth);
  if (o.labelFormat == 1) std::swap(it[1], it[2]);
  std::string_view second = work.Field(2);
  if (!second.empty()) {
    if (it[3].size() + second.size() < 29)
      it[3] = it[3].empty() ? std::string(second) : it[3] + ", " + std::string(second);
    else if (it[3].empty())
      it[3] = std::string(second);
  }
  size_t comma = it[4].find(',');
  if (comma != std::string::npos && comma + 1 > 20) it[4].erase(19, comma - 19);
  it[6] = std::move(it[4]);
  it[5] = std::move(it[3]);
  it[4] = std::move(it[2]);
  it[3] = std::move(it[1]);
  // The heading line is never shown; a printed label keeps the company name
  // there, and a character 0 when the name is empty, so the body always
  // starts on line 1.
  if (o.screen || company.empty()) it[1].assign(1, '\0');
  else it[1] = std::move(company);
  std::string code;
  if (!IsOff(o.fixedLabelCode)) code += o.fixedLabelCode + " ";
  std::string variable = VariableLabelCode(work);
  if (!variable.empty()) code += variable + " ";
  CutTo(code, kTextWidth);
  it[2] = std::string(kTextWidth - code.size(), ' ') + code;
  for (int i = 1; i <= kLabelLines; ++i) CutTo(it[static_cast<size_t>(i)], kTextWidth);
  return kLabelLines;
}

int TargetMarketCardRules(std::vector<std::string>& it, int count, std::string_view state) {
  if (!it[4].empty() && it[3].empty()) it[4] = WithHead(it[4], "ADDR:   ");
  AppendStateAndZip(it[5], state, it[6]);
  it[6].clear();
  CutTo(it[7], 37);
  PadAndAppend(it[7], 38, it[8]);
  it[8].clear();
  CutTo(it[10], 17);
  PadAndAppend(it[9], 30, it[10]);
  it[10].clear();
  if (it[11].empty())
    for (size_t k = 12; k <= 16; ++k)
      if (!it[k].empty()) {
        it[k] = WithHead(it[k], "EXECS:  ");
        break;
      }
  return count;
}

int CompanyProfileRules(std::vector<std::string>& it, int count, const FormatDictionary& facts) {
  if (it[1].size() > 1) {
    size_t at = it[1].find(" - ", 1);
    if (at != std::string::npos) {
      it[2] = LabelText(facts, kDivisionLabel) + it[1].substr(at + 3);
      it[1].resize(at);
    }
  }
  if (!it[4].empty() && it[3].empty()) it[4] = WithHead(it[4], "ADDRESS:");
  if (it[9].empty())
    for (size_t k = 10; k <= 14; ++k)
      if (!it[k].empty()) {
        it[k] = WithHead(it[k], "PERSONNEL:");
        break;
      }
  if (!it[22].empty()) {
    it[21].append("  ").append(it[22]);
    it[22].clear();
  }
  AppendStateAndZip(it[5], facts.stateText, it[6]);
  it[6].clear();
  for (size_t k = 24; k >= 16; --k) {
    it[k + 5] = std::move(it[k]);
    it[k].clear();
  }
  // One line per SIC code: lines 2 to 6 take the places freed above, every
  // further code gets a place of its own before the items that follow.
  size_t extra = 0;
  for (size_t p = 15;; ++p) {
    size_t bar = it[p].find('|');
    if (bar == std::string::npos) break;
    std::string next = std::string(11, ' ') + it[p].substr(bar + 1);
    it[p].resize(bar);
    if (p + 1 <= 20) {
      it[p + 1] = std::move(next);
    } else {
      it.insert(it.begin() + static_cast<std::ptrdiff_t>(p + 1), std::move(next));
      ++extra;
    }
  }
  // The right-hand column: items 22 to 26 beside the next left-hand items
  // from item 2 on. When the left-hand items run out, the rest keep lines of
  // their own.
  size_t firstRight = 22 + extra;
  size_t left = 2;
  for (size_t k = firstRight; k < firstRight + 5; ++k) {
    while (left < firstRight && it[left].empty()) ++left;
    if (left >= firstRight) break;
    if (!it[k].empty()) {
      // A long left-hand text keeps one blank before the right-hand value,
      // so that the two never run together.
      CutTo(it[left], kRightColumn - 1);
      PadAndAppend(it[left], kRightColumn, it[k]);
      it[k].clear();
    }
    ++left;
  }
  return count + 5 + static_cast<int>(extra);
}

// Lays items 1 to count out into the column's lines; a profile line's rest
// goes on under `indent`. Returns the last line.
int LayOut(const std::vector<std::string>& items, int count, int format, int width, int cardNotes,
           std::string_view indent, LineBuffer& buffer, int column) {
  const size_t w = static_cast<size_t>(width);
  std::string continued;  // a profile line's rest behind the indent
  int last = -1;
  for (int i = 1; i <= count; ++i) {
    std::string_view text = items[static_cast<size_t>(i)];
    size_t end = text.find_last_not_of(' ');
    text = text.substr(0, end == std::string_view::npos ? 0 : end + 1);
    if (!text.empty() && (text.back() == ',' || text.back() == ';' || text.back() == '-')) text.remove_suffix(1);
    bool full = false;
    while (text.size() > w) {
      // The blanks of the line's indent are no place to break; every blank
      // after its first other character is.
      const size_t lead = text.find_first_not_of(' ');
      size_t at = 0;
      for (size_t k = w; k >= 4; --k)
        if (text[k] == ' ' && k > lead) {
          at = k;
          break;
        }
      if (at == 0) {
        text = text.substr(0, w);
        break;
      }
      if (last >= kLineBufferLines - 2) {
        text = text.substr(0, w);
        full = true;
        break;
      }
      buffer.Put(++last, column, text.substr(0, at));
      std::string_view rest = text.substr(at + 1);
      if (format == kMailingLabel) {
        text = {};
      } else if (format == kTargetMarketCard) {
        bool keepNotes = i == 17 && ((last >= 15 && cardNotes == 1) || (last >= 14 && cardNotes == 2));
        text = keepNotes ? std::string_view() : rest;
      } else {
        std::string next;
        next.reserve(indent.size() + rest.size());
        next.append(indent).append(rest);
        continued = std::move(next);
        text = continued;
      }
    }
    if (!text.empty()) {
      if (last >= kLineBufferLines - 1) break;
      buffer.Put(++last, column, text);
    }
    if (full) break;
  }
  return last;
}

}  // namespace

FormatDictionary FormatDictionaryOf(const Dictionary& d) {
  FormatDictionary facts;
  facts.templates = d.outputTemplates;
  facts.labelTexts = d.labelTexts;
  facts.searchFieldOf = d.recordFieldSearchField;
  facts.entryTypes = d.entryType;
  facts.stateText = d.fixedItemText;
  facts.codeWidth = d.lookupWidth;
  facts.noteLength = {0, NoteLength(d, d.firstNoteFile), NoteLength(d, d.firstNoteFile + 1)};
  return facts;
}

FormatDictionary LoadedFormatDictionary() { return FormatDictionaryOf(dictionary); }

FormatSources formatSources{DefaultRecordText, DefaultRecordNotes, DefaultValueText};

void ResetFormatSources() { formatSources = FormatSources{DefaultRecordText, DefaultRecordNotes, DefaultValueText}; }

int LineWidthOf(int format, int spacesBetweenLabels) {
  switch (format) {
    case kMailingLabel:
      return kLabelBaseWidth + spacesBetweenLabels;
    case kTargetMarketCard:
      return kCardLineWidth;
    default:
      return kProfileLineWidth;
  }
}

FormatSettings FormatSettingsOf(const Settings& s) {
  FormatSettings f;
  f.labelFormat = s.labelFormat();
  f.fixedLabelCode = s.fixedLabelCode();
  f.variableLabelCode = s.variableLabelCode();
  f.alternativeTitle = s.alternativeTitle();
  f.priority = s.priorityOrder;
  f.spacesBetweenLabels = s.spacesBetweenLabels();
  f.screen = s.outputDevice() == kDeviceScreen;
  return f;
}

namespace {
bool SlotFits(const LineBuffer& b, int line, int column, int width) {
  if (b.bytes == nullptr || line < 0 || column < 0 || column >= b.across) return false;
  long end = (static_cast<long>(line) * b.across + column) * b.width + width;
  return end <= kLineBufferBytes;
}
}  // namespace

void LineBuffer::Put(int line, int column, std::string_view text) {
  if (!SlotFits(*this, line, column, width)) return;
  // The slot PutFixedText writes: the text cut to the width, blanks after it.
  uint8_t* slot = bytes + static_cast<ptrdiff_t>(line * across + column) * width;
  size_t n = std::min(text.size(), static_cast<size_t>(width));
  std::memcpy(slot, text.data(), n);
  std::memset(slot + n, ' ', static_cast<size_t>(width) - n);
}

std::string LineBuffer::Get(int line, int column) const {
  if (!SlotFits(*this, line, column, width)) return std::string(static_cast<size_t>(width), ' ');
  return GetFixedText(bytes, line * across + column, width);
}

std::string LineBuffer::Row(int line) const {
  if (!SlotFits(*this, line, across - 1, width)) return std::string(static_cast<size_t>(width * across), ' ');
  return GetFixedText(bytes, line, width * across);
}

LineBuffer RunLineBuffer(int width, int across) {
  LineBuffer b;
  b.width = width;
  b.across = std::max(1, across);
  if (layoutAreas.paragraphs > 0) {
    b.bytes = seeker::Work().layoutArea.data() + layoutAreas.lineArea;
  } else {
    // Before the layout area is divided (tools, tests) a buffer of its own.
    static std::array<uint8_t, kLineBufferBytes> own;
    b.bytes = own.data();
  }
  return b;
}

namespace {

// The items of a record: the template's items laid out with their label
// texts, or the chosen export fields' texts. Returns the item count.
int ComputeItems(Formatting& work, const OutputTemplate& tpl) {
  const FormatRequest& request = work.request;
  const FormatDictionary& facts = work.facts;
  std::vector<std::string>& items = work.out.items;
  const bool layout = request.mode == FormatMode::Layout;
  int count = 0;
  if (layout) count = std::max(0, tpl.count());
  else if (request.exportCodes != nullptr) count = static_cast<int>(request.exportCodes->size());
  // Room for the positions the format rules use beyond the item count (the
  // profile's up to 29 and five more); SIC code lines may add more.
  items.reserve(static_cast<size_t>(std::max(count, 29)) + 16);
  items.resize(static_cast<size_t>(std::max(count, 29)) + 6);
  for (int i = 1; i <= count; ++i) {
    size_t at = static_cast<size_t>(i);
    int code = layout ? tpl.first[at] : (*request.exportCodes)[at - 1];
    const int label = layout && at < tpl.second.size() ? tpl.second[at] : 0;
    if (layout && code >= 1 && code <= 100 && code != 5 && code != 12 && !IsCodedList(facts, code)) {
      // A field shown as it is stored: its label text and the text in one go.
      std::string_view value = work.Field(code);
      if (value.empty() && (code == 7 || code == 8 || code == 9 || code == 11 || code == 13)) value = "N/A";
      if (!value.empty()) {
        const std::string& prefix = LabelText(facts, label);
        std::string& item = items[at];
        item.reserve(prefix.size() + value.size());
        item.append(prefix).append(value);
      }
      continue;
    }
    std::string text = CodeText(code, work);
    if (layout) text = LayoutItem(facts, code, label, std::move(text));
    items[at] = std::move(text);
  }
  return count;
}

}  // namespace

FormattedRecord FormatRecord(const FormatRequest& request, const FormatSettings& options, LineBuffer& buffer) {
  FormattedRecord out;
  const FormatDictionary facts = formatSources.dictionaryFacts();
  Formatting work{request, options, facts, out, formatSources.recordText(request.record)};
  out.name = std::string(NameBefore(work.Field(1)));
  static const OutputTemplate kNoTemplate;
  const bool known = request.format >= 1 && static_cast<size_t>(request.format) < facts.templates.size();
  const OutputTemplate& tpl = known ? facts.templates[static_cast<size_t>(request.format)] : kNoTemplate;
  int count = ComputeItems(work, tpl);
  if (request.mode != FormatMode::Layout) {
    out.itemCount = count;
    return out;
  }
  int cardNotes = 0;
  switch (request.format) {
    case kMailingLabel:
      count = MailingLabelRules(out.items, work);
      break;
    case kTargetMarketCard:
      cardNotes = !out.items[18].empty() + !out.items[19].empty();
      count = TargetMarketCardRules(out.items, count, facts.stateText);
      break;
    case kCompanyProfile:
      count = CompanyProfileRules(out.items, count, facts);
      break;
    default:
      break;
  }
  out.itemCount = count;
  out.lastLine = LayOut(out.items, count, request.format, LineWidthOf(request.format, options.spacesBetweenLabels),
                        cardNotes, LabelText(facts, kContinuationLabel), buffer, request.labelColumn);
  return out;
}

namespace {

std::string ExpandWith(const FormatDictionary& facts, std::string_view text, int recordField, FormatMode mode,
                       int codeWidth) {
  if (text.empty()) return std::string();
  int searchField = SearchFieldOf(facts, recordField);
  if (searchField == kSicListField) {
    size_t n = static_cast<size_t>(std::max(1, codeWidth));
    std::string out;
    for (size_t p = 0; p < text.size(); p += n) {
      std::string value = formatSources.valueText(kSicListField, TextNumber(text.substr(p, n)));
      switch (mode) {
        case FormatMode::CommaDelimited:
          if (p > 0) out += "\",\"";
          CutTo(value, 4);
          break;
        case FormatMode::FixedField:
          CutTo(value, 4);
          break;
        case FormatMode::Layout:
          if (p > 0) out += '|';
          break;
      }
      out += value;
    }
    return out;
  }
  int value = TextNumber(text);
  if (mode != FormatMode::Layout && recordField == 13) {
    switch (value) {
      case 1: return "E";
      case 2: return "I";
      case 3: return "IE";
      default: return std::string();
    }
  }
  return formatSources.valueText(searchField, value);
}

}  // namespace

std::string ExpandCodes(std::string_view text, int recordField, FormatMode mode, int codeWidth) {
  return ExpandWith(formatSources.dictionaryFacts(), text, recordField, mode, codeWidth);
}

ContactLine ChooseContact(std::string_view record, std::string_view note1, const FormatSettings& options) {
  for (int entry : options.priority) {
    std::string_view text;
    if (entry == 8) text = note1;
    else if (entry == 7) text = IsOff(options.alternativeTitle) ? std::string_view() : options.alternativeTitle;
    else if (entry >= 1 && entry <= 6) text = FieldText(record, kFirstExecutive - 1 + entry);
    if (!text.empty()) return ContactLine{std::string(text), entry >= 1 && entry <= 6};
  }
  for (int entry : options.priority)
    if (entry >= 1 && entry <= 6) return ContactLine{formatSources.valueText(kExecutiveTitleField, entry), false};
  return ContactLine{formatSources.valueText(kExecutiveTitleField, 1), false};
}

int AppendNoteLines(LineBuffer& buffer, int format, const RecordNotes& notes, bool& note1, bool& note2, int lastLine,
                    int column) {
  const bool card = format == kTargetMarketCard;
  const FormatDictionary facts = formatSources.dictionaryFacts();
  const std::string& caption1 = LabelText(facts, card ? 27 : 20);
  const std::string& caption2 = LabelText(facts, card ? 28 : 21);
  int n = lastLine;
  const int a1 = note1 ? 1 : 0;
  const int a2 = note2 ? 1 : 0;
  if (!notes.text[1].empty()) {
    int line = n + 1 - a1 - a2;
    if (line < kLineBufferLines) {
      buffer.Put(line, column, caption1 + notes.text[1]);
      if (a1 == 0) {
        ++n;
        note1 = true;
      }
    }
  }
  if (!notes.text[2].empty()) {
    int line = n + 1 - a2;
    if (line < kLineBufferLines) {
      buffer.Put(line, column, caption2 + notes.text[2]);
      if (a2 == 0) {
        ++n;
        note2 = true;
      }
    }
  }
  return n;
}

int FillLabelColumn(LineBuffer& buffer, int column, int lastLine) {
  for (int line = std::max(0, lastLine + 1); line < kLabelLines; ++line) buffer.Put(line, column, " ");
  return kLabelLines - 1;
}

void BlankLabelColumn(LineBuffer& buffer, int column) {
  for (int line = 0; line < kLabelLines; ++line) buffer.Put(line, column, " ");
}

std::string StripZeros(std::string_view text) {
  size_t first = text.find_first_not_of('0');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

}  // namespace seeker
