// Reading and checking the database schema (JSON) and the bundled schema.
#include "tools/schema.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "database/filelayouts.h"
#include "platform/cp437.h"
#include "platform/text.h"
#include "tools/build_error.h"
#include "tools/embedded.h"
#include "tools/fact_tables.h"

namespace seeker::tools {
namespace {

using nlohmann::json;

// Carries the name of the schema's origin for the messages. Each getter takes a JSON value with
// its path `where` and either returns a checked value or throws a BuildError through Fail, which
// never returns, so code after a check can rely on it. The getters ending in Or supply a default
// for a missing key only: a key that is present with the wrong type, null included, is refused.
struct Reader {
  std::string source;

  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw BuildError(source + ": " + where + ": " + what);
  }

  // Texts read here leave UTF-8 at once, so lengths checked later count code page bytes, one for
  // each character. `bad` counts from 0 and the message from 1: an offset of 4 is reported as byte
  // 5.
  std::string Text(const json& j, const std::string& where) const {
    if (!j.is_string()) Fail(where, "must be a text");
    size_t bad = 0;
    auto t = Utf8ToCp437(j.get<std::string>(), &bad);
    if (!t) Fail(where, "has a character that code page 437 cannot hold (byte " + std::to_string(bad + 1) + ")");
    return *t;
  }
  // Takes only JSON integers: 3 passes, while 3.0 is a floating-point number to the parser and is
  // refused. The bounds are checked before the cast, so a caller must pass bounds that an int can
  // hold.
  int Int(const json& j, const std::string& where, long lo, long hi) const {
    if (!j.is_number_integer()) Fail(where, "must be a whole number");
    long v = j.get<long>();
    if (v < lo || v > hi)
      Fail(where, std::to_string(v) + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(v);
  }
  const json& Object(const json& j, const std::string& where) const {
    if (!j.is_object()) Fail(where, "must be an object");
    return j;
  }
  // Returns a reference into the parsed document, valid as long as that document lives. The test
  // before at() turns a missing key into a BuildError that names the parent item and the key,
  // instead of an exception of the JSON library.
  const json& Need(const json& obj, const char* key, const std::string& where) const {
    if (!obj.is_object() || !obj.contains(key)) Fail(where, std::string("needs \"") + key + "\"");
    return obj.at(key);
  }
  // The path of `key` inside the item at `where` ("" for the top level).
  static std::string Path(const std::string& where, const char* key) { return where.empty() ? key : where + "." + key; }
  std::string TextOr(const json& obj, const char* key, const std::string& where, std::string dflt) const {
    return obj.contains(key) ? Text(obj.at(key), Path(where, key)) : dflt;
  }
  int IntOr(const json& obj, const char* key, const std::string& where, long lo, long hi, int dflt) const {
    return obj.contains(key) ? Int(obj.at(key), Path(where, key), lo, hi) : dflt;
  }
  // Only the JSON literals true and false count; 0, 1 or "true" in quotes are refused.
  bool BoolOr(const json& obj, const char* key, const std::string& where, bool dflt) const {
    if (!obj.contains(key)) return dflt;
    const json& v = obj.at(key);
    if (!v.is_boolean()) Fail(Path(where, key), "must be true or false");
    return v.get<bool>();
  }
  // An object that may be left out (then empty).
  json ObjectOr(const json& obj, const char* key, const std::string& where) const {
    // The empty object is a temporary, so the result is returned by value; callers keep the copy
    // for as long as they read from it.
    if (!obj.contains(key)) return json::object();
    const json& v = obj.at(key);
    if (!v.is_object()) Fail(Path(where, key), "must be an object");
    return v;
  }
  // An empty list passes. A caller that needs a certain count, as the menus do, checks the size
  // itself. The index goes into the path, so a bad third number is reported at "[2]".
  std::vector<int> Ints(const json& j, const std::string& where, long lo, long hi) const {
    if (!j.is_array()) Fail(where, "must be a list of numbers");
    std::vector<int> out;
    for (size_t i = 0; i < j.size(); ++i) out.push_back(Int(j[i], where + "[" + std::to_string(i) + "]", lo, hi));
    return out;
  }
  std::vector<std::string> Lines(const json& j, const std::string& where, size_t maxLength) const {
    if (!j.is_array()) Fail(where, "must be a list of texts");
    std::vector<std::string> out;
    for (size_t i = 0; i < j.size(); ++i) {
      std::string w = where + "[" + std::to_string(i) + "]";
      out.push_back(Text(j[i], w));
      // Measured after the conversion: an accented letter of two UTF-8 bytes counts as one
      // character here.
      if (out.back().size() > maxLength)
        Fail(w, "is " + std::to_string(out.back().size()) + " characters long, more than " + std::to_string(maxLength));
    }
    return out;
  }
};

// The first key found in the order of this chain decides the kind, so with both "terms" and
// "column" present the column is not read. Record field numbers are held to 1 to 100 only, because
// the record fields are not parsed yet; CheckKeysAndStoredOrder later checks that they exist.
KeySource ParseKey(const Reader& r, const json& j, const std::string& where) {
  KeySource k;
  if (!j.is_object()) r.Fail(where, "must be an object");
  if (j.contains("terms")) {
    k.kind = KeySource::kTerms;
    k.fields = r.Ints(j["terms"], where + ".terms", 1, 100);
  } else if (j.contains("filled")) {
    k.kind = KeySource::kFilled;
    k.fields = r.Ints(j["filled"], where + ".filled", 1, 100);
  } else if (j.contains("numbers")) {
    k.kind = KeySource::kNumbers;
    k.recordField = r.Int(j["numbers"], where + ".numbers", 1, 100);
  } else if (j.contains("recordField")) {
    k.kind = KeySource::kRecordField;
    k.recordField = r.Int(j["recordField"], where + ".recordField", 1, 100);
  } else if (j.contains("column")) {
    k.kind = KeySource::kColumn;
    k.column = r.Text(j["column"], where + ".column");
  } else {
    r.Fail(where, "needs one of \"column\", \"recordField\", \"numbers\", \"filled\", \"terms\"");
  }
  // These are read alike for whichever kind was chosen above; left out, they are an empty text and
  // zeros.
  k.split = r.TextOr(j, "split", where, "");
  k.first = r.IntOr(j, "first", where, 0, 100, 0);
  k.take = r.IntOr(j, "take", where, 0, 100, 0);
  k.skip = r.IntOr(j, "skip", where, 0, 100, 0);
  k.width = r.IntOr(j, "width", where, 0, 9, 0);
  return k;
}

// Sets the list kind of `f` and, for an explicit list or a bundled table, its values as well. For
// "distinct" and "refer" the values stay empty, so the later checks of value order and count bear
// on the first two kinds only. CheckValueLists checks the target of a "refer" once all fields are
// known.
void ParseValues(const Reader& r, const json& j, const std::string& where, SearchField& f) {
  if (j.is_array()) {
    f.listKind = SearchField::kExplicit;
    for (size_t i = 0; i < j.size(); ++i) {
      std::string w = where + "[" + std::to_string(i) + "]";
      ValueDef v;
      if (j[i].is_string()) {
        v.text = r.Text(j[i], w);
      } else {
        if (!j[i].is_object()) r.Fail(w, "must be a text or an object with \"text\"");
        v.text = r.Text(r.Need(j[i], "text", w), w + ".text");
        v.code = UpperCased(r.TextOr(j[i], "code", w, ""));
        // A limit left out keeps the default of ValueDef rather than being set here.
        if (j[i].contains("min")) v.min = r.Int(j[i]["min"], w + ".min", 0, 99999999);
        if (j[i].contains("max")) v.max = r.Int(j[i]["max"], w + ".max", 0, 99999999);
      }
      // Covers both a bare text and an object without a code or with an empty one: the value
      // "Akron" keeps its text as written and gets the code "AKRON".
      if (v.code.empty()) v.code = UpperCased(v.text);
      f.values.push_back(v);
    }
  } else if (j.is_object() && j.contains("table")) {
    f.listKind = SearchField::kTable;
    std::string name = r.Text(j["table"], where + ".table");
    auto table = FactTableValues(name);
    if (!table) r.Fail(where + ".table", "no bundled table \"" + name + "\"");
    f.values = *table;
  } else if (j.is_object() && j.contains("distinct")) {
    f.listKind = SearchField::kDistinct;
  } else if (j.is_object() && j.contains("refer")) {
    f.listKind = SearchField::kRefer;
    f.referField = r.Int(j["refer"], where + ".refer", 1, 100);
  } else {
    r.Fail(where, "must be a list of values or an object with \"table\", \"distinct\" or \"refer\"");
  }
}

// The second number is only held to 0 to 1000 here, since the labels are read after the templates;
// ParseTemplatesAndLabels then matches it against the real label count.
std::vector<TemplateItem> ParseTemplate(const Reader& r, const json& j, const std::string& where) {
  if (!j.is_array()) r.Fail(where, "must be a list of [field code, label number] pairs");
  std::vector<TemplateItem> out;
  for (size_t i = 0; i < j.size(); ++i) {
    std::string w = where + "[" + std::to_string(i) + "]";
    if (!j[i].is_array() || j[i].size() != 2) r.Fail(w, "must be a pair [field code, label number]");
    out.push_back({r.Int(j[i][0], w + "[0]", 0, 200), r.Int(j[i][1], w + "[1]", 0, 1000)});
  }
  return out;
}

// ---- The steps of ParseSchema, in the order it takes them ----

// The names and texts at the top level: the base name, the title line, the
// product title, the data notice, the state text and where names are kept.
void ParseNamesAndTexts(const Reader& r, const json& j, Schema& s) {
  s.baseName = r.TextOr(j, "baseName", "", s.baseName);
  // This also runs on the default taken from Schema when the key is left out, so whatever base
  // name comes out of this step has 1 to 8 characters.
  if (s.baseName.empty() || s.baseName.size() > 8) r.Fail("baseName", "must be 1 to 8 characters");
  s.titleLine = r.TextOr(j, "titleLine", "", "");
  if (s.titleLine.size() > 80) r.Fail("titleLine", "is longer than 80 characters");
  s.productTitle = r.TextOr(j, "productTitle", "", "");
  s.dataNotice = r.TextOr(j, "dataNotice", "", "");
  s.stateText = r.TextOr(j, "stateText", "", "");
  // An empty state text passes, as it holds none of the three characters.
  if (s.stateText.find_first_of(", \"") != std::string::npos)
    r.Fail("stateText", "may not hold a comma, a blank or a quote");
  s.namesInFile = r.BoolOr(j, "namesInFile", "", false);
  s.nameRecordLength = r.IntOr(j, "nameRecordLength", "", 1, 255, s.nameRecordLength);
}

// "sizes": the entry cache, term block, position block, record window, ...
void ParseSizes(const Reader& r, const json& j, Schema& s) {
  const json sizes = r.ObjectOr(j, "sizes", "");
  // The defaults already in `s` stand for missing keys. The four block sizes get a wide upper
  // bound here and their real one, 65535, at the end, after the tests for multiples. An entry
  // cache of 70000 is thus refused as no multiple of 3, and one of 69999 as above 65535.
  s.entryCache = r.IntOr(sizes, "entryCache", "sizes", 3, 1 << 30, s.entryCache);
  s.termBlock = r.IntOr(sizes, "termBlock", "sizes", 64, 1 << 30, s.termBlock);
  s.positionBlock = r.IntOr(sizes, "positionBlock", "sizes", 4, 1 << 30, s.positionBlock);
  s.recordWindow = r.IntOr(sizes, "recordWindow", "sizes", 1, 1 << 30, s.recordWindow);
  s.maxTermLength = r.IntOr(sizes, "maxTermLength", "sizes", 1, 200, s.maxTermLength);
  s.codeWidth = r.IntOr(sizes, "codeWidth", "sizes", 1, 5, s.codeWidth);
  s.handleBase = r.IntOr(sizes, "handleBase", "sizes", 0, 255, s.handleBase);
  s.noteLength1 = r.IntOr(sizes, "note1Length", "sizes", 1, 255, s.noteLength1);
  s.noteLength2 = r.IntOr(sizes, "note2Length", "sizes", 1, 255, s.noteLength2);
  if (s.entryCache % 3 != 0)
    r.Fail("sizes.entryCache", std::to_string(s.entryCache) + " is not a multiple of 3");
  // Together with the limit below, the largest position block that passes is 65532.
  if (s.positionBlock % 4 != 0)
    r.Fail("sizes.positionBlock", std::to_string(s.positionBlock) + " is not a multiple of 4");
  for (auto [name, v] : {std::pair<const char*, int>{"entryCache", s.entryCache}, {"termBlock", s.termBlock},
                         {"positionBlock", s.positionBlock}, {"recordWindow", s.recordWindow}})
    if (v > 65535) r.Fail(std::string("sizes.") + name, std::to_string(v) + " is above 65535");
}

// "files": the names of the files beside the dictionary.
void ParseFileNames(const Reader& r, const json& j, Schema& s) {
  const json files = r.ObjectOr(j, "files", "");
  // The name already in `out` is the default, so "files" may override single names and leave the
  // others. The length check applies to defaults too.
  auto fileName = [&](const char* key, std::string& out) {
    out = r.TextOr(files, key, "files", out);
    if (out.empty() || out.size() > 12) r.Fail(std::string("files.") + key, "must be a file name of 1 to 12 characters");
  };
  fileName("postings", s.files.postings);
  fileName("note1", s.files.note1);
  fileName("note2", s.files.note2);
  fileName("noteBitmap", s.files.noteBitmap);
  fileName("noteLink", s.files.noteLink);
  fileName("names", s.files.names);
  fileName("recordPositions", s.files.recordPositions);
  fileName("recordTexts", s.files.recordTexts);
  // A list given in the schema replaces the default list whole; single names are not merged. The
  // count is checked either way, because the format fixes how many order key and range files there
  // are.
  auto fileList = [&](const char* key, std::vector<std::string>& out, size_t count) {
    if (files.contains(key)) out = r.Lines(files[key], std::string("files.") + key, 12);
    if (out.size() != count)
      r.Fail(std::string("files.") + key, "must name " + std::to_string(count) + " files");
  };
  fileList("orderKeys", s.files.orderKeys, format::kOrderKeyFiles);
  fileList("rangeValues", s.files.rangeValues, format::kRangeFields.size());
  fileList("rangeRecords", s.files.rangeRecords, format::kRangeFields.size());
}

// "searchFields", each checked on its own.
void ParseSearchFields(const Reader& r, const json& j, Schema& s) {
  const json& fields = r.Need(j, "searchFields", "the schema");
  if (!fields.is_array() || fields.empty()) r.Fail("searchFields", "must be a non-empty list");
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string w = "searchFields[" + std::to_string(i) + "]";
    const json& fj = r.Object(fields[i], w);
    SearchField f;
    // A field's number is its position counted from 1. Other parts of the schema refer to fields
    // by this number, so inserting or removing an entry shifts the numbers of all that follow, and
    // the messages turn a number back into an index by subtracting 1.
    f.number = static_cast<int>(i + 1);
    f.name = r.Text(r.Need(fj, "name", w), w + ".name");
    f.entryType = r.Int(r.Need(fj, "entryType", w), w + ".entryType", 1, 6);
    f.listWidth = r.IntOr(fj, "listWidth", w, 1, 75, 20);
    f.typeAhead = r.IntOr(fj, "typeAhead", w, -1, 2, 0);
    f.rangeWidth = r.IntOr(fj, "rangeWidth", w, 1, 9, 6);
    if (fj.contains("values")) ParseValues(r, fj["values"], w + ".values", f);
    if (fj.contains("key")) f.key = ParseKey(r, fj["key"], w + ".key");
    // The entry type decides what else the field must have: types 2 and 3 need a value list and
    // the others may not have one, types 1 and 6 need a key of the kind "terms", and type 5 alone
    // may go without a key.
    bool list = f.entryType == 2 || f.entryType == 3;
    if (list && f.listKind == SearchField::kNoList) r.Fail(w, "a value-list field needs \"values\"");
    if (!list && f.listKind != SearchField::kNoList) r.Fail(w, "only value-list fields (entry types 2 and 3) have values");
    if (f.entryType != 5 && f.key.kind == KeySource::kNone) r.Fail(w, "needs \"key\"");
    if ((f.entryType == 1 || f.entryType == 6) && f.key.kind != KeySource::kTerms)
      r.Fail(w + ".key", "a free-term field takes its words from \"terms\"");
    if (f.entryType == 4) {
      bool known = false;
      // Range files belong to fixed field numbers, so a field of type 4 must stand at a matching
      // position in the list. The numbers in the message are plain text and have to be kept in
      // step with format::kRangeFields by hand.
      for (auto rf : format::kRangeFields) known |= rf.field == f.number;
      if (!known) r.Fail(w, "field " + std::to_string(f.number) + " cannot be a range field (only 6, 9, 15 and 16 have range files)");
    }
    s.searchFields.push_back(std::move(f));
  }
}

// What the search fields' value lists must keep among themselves: a referred
// field has a list of its own, type-ahead mode -1 ascending values.
void CheckValueLists(const Reader& r, const Schema& s) {
  // Runs after all search fields are read, because a field may refer to one further down the list.
  for (const auto& f : s.searchFields) {
    std::string w = "searchFields[" + std::to_string(f.number - 1) + "]";
    if (f.listKind == SearchField::kRefer) {
      // The range is tested before Field() is called with the number. A reference to another
      // referring field is refused, so one step always reaches a real list; a field naming itself
      // fails the same test, its own kind being kRefer.
      if (f.referField < 1 || f.referField > static_cast<int>(s.searchFields.size()) ||
          s.Field(f.referField).listKind == SearchField::kNoList || s.Field(f.referField).listKind == SearchField::kRefer)
        r.Fail(w + ".values.refer", "must name another value-list field");
    }
    if (f.typeAhead == -1 && (f.listKind == SearchField::kExplicit || f.listKind == SearchField::kTable)) {
      for (size_t v = 1; v < f.values.size(); ++v) {
        // Values are compared as cut to the list width and upper-cased, and equal ones are refused
        // too. With a width of 3, "ABCD" and "ABCE" both become "ABC" and fail, although the full
        // texts are in order.
        auto a = UpperCased(f.values[v - 1].text.substr(0, static_cast<size_t>(f.listWidth)));
        auto b = UpperCased(f.values[v].text.substr(0, static_cast<size_t>(f.listWidth)));
        if (!(a < b))
          r.Fail(w + ".values", "type-ahead mode -1 needs values in ascending order, but \"" + f.values[v].text +
                                    "\" follows \"" + f.values[v - 1].text + "\"");
      }
    }
    if (f.values.size() > 32767) r.Fail(w + ".values", "holds more than 32767 values");
  }
}

// "fieldMenu": its width, type-ahead mode and order.
void ParseFieldMenu(const Reader& r, const json& j, Schema& s) {
  const json fm = r.ObjectOr(j, "fieldMenu", "");
  s.fieldMenuWidth = r.IntOr(fm, "width", "fieldMenu", 1, 75, s.fieldMenuWidth);
  s.fieldMenuTypeAhead = r.IntOr(fm, "typeAhead", "fieldMenu", -1, 2, s.fieldMenuTypeAhead);
  // Each number in a given order must be that of an existing search field. Without one, the menu
  // follows the schema, 1 up to the number of fields.
  if (fm.contains("order")) {
    s.fieldMenuOrder = r.Ints(fm["order"], "fieldMenu.order", 1, static_cast<long>(s.searchFields.size()));
  } else {
    for (size_t i = 1; i <= s.searchFields.size(); ++i) s.fieldMenuOrder.push_back(static_cast<int>(i));
  }
}

// "recordFields", each with its format and columns.
void ParseRecordFields(const Reader& r, const json& j, Schema& s) {
  // Needs the search fields, whose count bounds "searchField" and "valueField", and the code width
  // from ParseSizes. As with search fields, the number is the position counted from 1.
  const json& rfs = r.Need(j, "recordFields", "the schema");
  if (!rfs.is_array() || rfs.empty()) r.Fail("recordFields", "must be a non-empty list");
  if (rfs.size() > 100) r.Fail("recordFields", "more than 100 record fields");
  static const std::vector<std::string> formats{"text", "phone", "number", "valueNumber", "valueNumbers", "sizeClass", "executive"};
  for (size_t i = 0; i < rfs.size(); ++i) {
    std::string w = "recordFields[" + std::to_string(i) + "]";
    const json& fj = r.Object(rfs[i], w);
    RecordField f;
    f.number = static_cast<int>(i + 1);
    f.name = r.TextOr(fj, "name", w, "");
    f.searchField = r.IntOr(fj, "searchField", w, 0, static_cast<long>(s.searchFields.size()), 0);
    f.format = r.TextOr(fj, "format", w, "text");
    if (std::find(formats.begin(), formats.end(), f.format) == formats.end())
      r.Fail(w + ".format", "unknown format \"" + f.format + "\"");
    if (fj.contains("column")) f.columns.push_back(r.Text(fj["column"], w + ".column"));
    // When both keys are given, this assignment replaces the single column taken from "column".
    if (fj.contains("columns")) f.columns = r.Lines(fj["columns"], w + ".columns", 200);
    f.separator = r.TextOr(fj, "separator", w, " ");
    f.width = r.IntOr(fj, "width", w, 0, 9, 0);
    f.valueField = r.IntOr(fj, "valueField", w, 0, static_cast<long>(s.searchFields.size()), 0);
    f.title = r.TextOr(fj, "title", w, "");
    f.flagColumn = r.TextOr(fj, "flagColumn", w, "");
    bool needsList = f.format == "valueNumber" || f.format == "valueNumbers" || f.format == "sizeClass";
    // The test for 0, meaning no value field, comes first because field numbers start at 1 and
    // Field() must not be asked for 0.
    if (needsList && (f.valueField == 0 || s.Field(f.valueField).listKind == SearchField::kNoList))
      r.Fail(w + ".valueField", "format " + f.format + " needs the number of a value-list field");
    if (f.format == "valueNumbers") {
      // Works out ten to the power of the code width. A width of 2 gives 100, and the list may
      // then hold 99 values, one fewer than there are two-digit codes. The width is at most 5, so
      // the product stays small.
      long limit = 1;
      for (int d = 0; d < s.codeWidth; ++d) limit *= 10;
      if (s.Field(f.valueField).values.size() > static_cast<size_t>(limit - 1))
        r.Fail("searchFields[" + std::to_string(f.valueField - 1) + "].values",
               "holds " + std::to_string(s.Field(f.valueField).values.size()) +
                   " values, more than the code width of " + std::to_string(s.codeWidth) + " digits can number");
    }
    if (f.format == "sizeClass" && s.Field(f.valueField).values.size() > 9)
      r.Fail("searchFields[" + std::to_string(f.valueField - 1) + "].values",
             "a size class is one digit, so the list may hold at most 9 values");
    // A "text" or "sizeClass" field may name several columns or none; the other formats work from
    // a single one.
    if (f.format != "text" && f.format != "sizeClass" && f.columns.size() != 1)
      r.Fail(w, "format " + f.format + " takes exactly one column");
    s.recordFields.push_back(std::move(f));
  }
}

// Every record field a search field's key names exists; then "storedOrder".
void CheckKeysAndStoredOrder(const Reader& r, const json& j, Schema& s) {
  // Completes the check that ParseKey could not make, now that the number of record fields is
  // known. A `recordField` of 0 means the key names none and is passed over.
  for (const auto& f : s.searchFields) {
    const auto& k = f.key;
    auto checkField = [&](int rf) {
      if (rf > static_cast<int>(s.recordFields.size()))
        r.Fail("searchFields[" + std::to_string(f.number - 1) + "].key", "names record field " + std::to_string(rf) + ", which does not exist");
    };
    if (k.recordField) checkField(k.recordField);
    for (int rf : k.fields) checkField(rf);
  }
  s.storedOrderField = r.IntOr(j, "storedOrder", "", 0, static_cast<long>(s.recordFields.size()), 0);
}

// "templates" and the "labels" they caption with.
void ParseTemplatesAndLabels(const Reader& r, const json& j, Schema& s) {
  const json& t = r.Object(r.Need(j, "templates", "the schema"), "templates");
  // The order of these names is the index into s.templates, so index 2 below is the profile
  // template.
  const char* names[4] = {"label", "card", "profile", "fourth"};
  for (int k = 0; k < 4; ++k)
    s.templates[k] = ParseTemplate(r, r.Need(t, names[k], "templates"), std::string("templates.") + names[k]);
  // A loop of its own, since all four templates must be read before the sizes can be compared. A
  // template as large as the profile passes.
  for (int k : {0, 1, 3})
    if (s.templates[k].size() > s.templates[2].size())
      r.Fail(std::string("templates.") + names[k], "has more items than the profile template, which must be the largest");
  s.labels = r.Lines(r.Need(j, "labels", "the schema"), "labels", 76);
  if (s.labels.size() < 29) r.Fail("labels", "needs label texts 0 to 28 at least (20, 21, 27 and 28 caption the notes)");
  // Label numbers count from 0, so with 30 labels the numbers 0 to 29 are valid.
  for (int k = 0; k < 4; ++k)
    for (size_t i = 0; i < s.templates[k].size(); ++i)
      if (s.templates[k][i].label >= static_cast<int>(s.labels.size()))
        r.Fail(std::string("templates.") + names[k] + "[" + std::to_string(i) + "]",
               "label number " + std::to_string(s.templates[k][i].label) + " has no label text");
}

// "exportFields".
void ParseExportFields(const Reader& r, const json& j, Schema& s) {
  const json& ex = r.Need(j, "exportFields", "the schema");
  if (!ex.is_array()) r.Fail("exportFields", "must be a list");
  for (size_t i = 0; i < ex.size(); ++i) {
    std::string w = "exportFields[" + std::to_string(i) + "]";
    ExportField e;
    r.Object(ex[i], w);
    e.name = r.Text(r.Need(ex[i], "name", w), w + ".name");
    e.code = r.Int(r.Need(ex[i], "code", w), w + ".code", 0, 200);
    e.width = r.Int(r.Need(ex[i], "width", w), w + ".width", 1, 255);
    // The first opening parenthesis in the name must be the one right after a blank. In "CITY
    // (20)" the blank is at 4 and the parenthesis at 5, which passes; "A(B) (20)" is refused
    // because its first parenthesis is at 1.
    auto open = e.name.find(" (");
    if (open == std::string::npos || e.name.find('(') != open + 1)
      r.Fail(w + ".name", "must end in a part in parentheses after a blank, such as \"CITY (20)\"");
    s.exportFields.push_back(e);
  }
}

// "hints", "help" and "titleScreens".
void ParseHintsHelpAndTitles(const Reader& r, const json& j, Schema& s) {
  // Hints may be left out, while "help" and "titleScreens" are required. Every hint needs both its
  // error number, 10 to 99, and its text.
  if (j.contains("hints")) {
    const json& h = j["hints"];
    if (!h.is_array()) r.Fail("hints", "must be a list");
    if (h.size() > format::kMaxHints) r.Fail("hints", std::to_string(h.size()) + " hints, more than 10");
    for (size_t i = 0; i < h.size(); ++i) {
      std::string w = "hints[" + std::to_string(i) + "]";
      r.Object(h[i], w);
      s.hints.push_back({r.Int(r.Need(h[i], "error", w), w + ".error", 10, 99), r.Text(r.Need(h[i], "text", w), w + ".text")});
    }
  }
  const json& help = r.Need(j, "help", "the schema");
  if (!help.is_array() || help.size() != format::kHelpTopicCount) r.Fail("help", "must hold the 7 help topics");
  size_t helpLines = 0;
  for (size_t i = 0; i < help.size(); ++i) {
    std::string w = "help[" + std::to_string(i) + "]";
    HelpTopic topic;
    r.Object(help[i], w);
    topic.title = r.TextOr(help[i], "topic", w, "");
    topic.lines = r.Lines(r.Need(help[i], "lines", w), w + ".lines", format::kHelpRecordBytes);
    if (topic.lines.empty()) r.Fail(w + ".lines", "a help topic needs at least one line");
    helpLines += topic.lines.size();
    s.help.push_back(std::move(topic));
  }
  // The minimum applies to all topics together, so it is checked after the loop: seven topics of
  // two lines each make 14 and are refused, although each passes on its own.
  if (helpLines < format::kHelpPageLines) r.Fail("help", "the help text needs at least 18 lines");
  const json& ts = r.Need(j, "titleScreens", "the schema");
  if (!ts.is_array() || ts.size() != 2) r.Fail("titleScreens", "must hold two screens");
  for (int k = 0; k < 2; ++k) {
    s.titleScreens[k] = r.Lines(ts[static_cast<size_t>(k)], "titleScreens[" + std::to_string(k) + "]", 80);
    if (s.titleScreens[k].size() > 25) r.Fail("titleScreens[" + std::to_string(k) + "]", "has more than 25 lines");
  }
}

// "functionKeys" and the "menus" geometry.
void ParseKeysAndMenus(const Reader& r, const json& j, Schema& s) {
  s.functionKeys = r.Ints(r.Need(j, "functionKeys", "the schema"), "functionKeys", 0, 10);
  if (s.functionKeys.size() > format::kMaxFunctionKeys) r.Fail("functionKeys", "more than 10 keys");
  const json& menus = r.Need(j, "menus", "the schema");
  if (!menus.is_array() || menus.size() > format::kMaxMenus) r.Fail("menus", "must be a list of at most 15 menus");
  for (size_t i = 0; i < menus.size(); ++i) {
    std::string w = "menus[" + std::to_string(i) + "]";
    // Ints has one pair of bounds for the whole list, so all four numbers are first held to 0 to
    // 80. The count is checked next, before any element is used, and then the row and the column
    // get their narrower limits.
    auto v = r.Ints(menus[i], w, 0, 80);
    if (v.size() != 4) r.Fail(w, "must be [top row, tab column, tab flag, tab width]");
    if (v[0] < 1 || v[0] > 7) r.Fail(w, "the top row must lie in rows 1 to 7");
    if (v[1] < 1 || v[1] > 78) r.Fail(w, "the tab column must lie in columns 1 to 78");
    s.menus.push_back({v[0], v[1], v[2], v[3]});
  }
}

// "termIndexes"; term index 1 must hold every free-term field.
void ParseTermIndexes(const Reader& r, const json& j, Schema& s) {
  const json& ti = r.Need(j, "termIndexes", "the schema");
  if (!ti.is_array() || ti.empty()) r.Fail("termIndexes", "must list at least one term index");
  for (size_t i = 0; i < ti.size(); ++i) {
    std::string w = "termIndexes[" + std::to_string(i) + "]";
    TermIndexDef d;
    r.Object(ti[i], w);
    d.fields = r.Ints(r.Need(ti[i], "fields", w), w + ".fields", 1, static_cast<long>(s.searchFields.size()));
    d.maskBytes = r.IntOr(ti[i], "maskBytes", w, 0, 8, 1);
    d.blockFile = r.Text(r.Need(ti[i], "blockFile", w), w + ".blockFile");
    d.entryFile = r.Text(r.Need(ti[i], "entryFile", w), w + ".entryFile");
    // Each indexed field must be a free-term field and, when entries carry a mask, have a bit
    // within it. Bits count from 1, so a mask of one byte has room for bits 1 to 8. With
    // "maskBytes" 0 there is no mask and the bit does not matter.
    for (int f : d.fields) {
      int type = s.Field(f).entryType;
      if (type != 1 && type != 6) r.Fail(w + ".fields", "field " + std::to_string(f) + " is not a free-term field");
      if (d.maskBytes > 0 && (FieldMaskBit(f) == 0 || FieldMaskBit(f) > 8 * d.maskBytes))
        r.Fail(w + ".fields", "field " + std::to_string(f) + " has no bit in a field mask of " + std::to_string(d.maskBytes) + " bytes");
    }
    // The margin is the part of the block buffer beyond the block itself, into which an entry
    // begun near the block's end may run. The longest entry is taken as the longest term plus the
    // mask: 30 and 1 need a margin of 31. The test is repeated for each index because the mask
    // size can differ.
    int margin = format::BlockBufferSize(s.termBlock) - s.termBlock;
    if (s.maxTermLength + d.maskBytes > margin)
      r.Fail("sizes.termBlock", "a term block of " + std::to_string(s.termBlock) + " bytes lets an entry run only " +
                                   std::to_string(margin) + " bytes past its block, less than the longest entry (" +
                                   std::to_string(s.maxTermLength + d.maskBytes) + " bytes)");
    s.termIndexes.push_back(std::move(d));
  }
  // The list was checked to be non-empty, so index 0 exists. Later term indexes may leave
  // free-term fields out; only the first must be complete.
  for (const auto& f : s.searchFields)
    if ((f.entryType == 1 || f.entryType == 6) &&
        std::find(s.termIndexes[0].fields.begin(), s.termIndexes[0].fields.end(), f.number) == s.termIndexes[0].fields.end())
      r.Fail("termIndexes[0].fields", "must list free-term field " + std::to_string(f.number) + " (searches use term index 1)");
}

// "orderKeys": the keys of output orders 2 to 6.
void ParseOrderKeys(const Reader& r, const json& j, Schema& s) {
  const json& ok = r.Need(j, "orderKeys", "the schema");
  if (!ok.is_array() || ok.size() != format::kOrderKeyFiles) r.Fail("orderKeys", "must hold the 5 keys of orders 2 to 6");
  // Element 0 is the key of output order 2, element 4 that of order 6. Record fields must have
  // been read before, as their count bounds "recordField".
  for (size_t i = 0; i < ok.size(); ++i) {
    std::string w = "orderKeys[" + std::to_string(i) + "]";
    OrderKey k;
    r.Object(ok[i], w);
    k.recordField = r.Int(r.Need(ok[i], "recordField", w), w + ".recordField", 1, static_cast<long>(s.recordFields.size()));
    k.numeric = r.BoolOr(ok[i], "numeric", w, false);
    k.chars = r.IntOr(ok[i], "chars", w, 0, 100, 0);
    s.orderKeys.push_back(k);
  }
}

}  // namespace

// Looks the field up in the format's table. A result of 0 means the field has no bit, which
// ParseTermIndexes refuses for an index with a mask.
int FieldMaskBit(int field) {
  for (auto [f, bit] : format::kFieldMaskBits)
    if (f == field) return bit;
  return 0;
}

// The steps fill one Schema and the first problem ends the reading with a BuildError. Their order
// matters: sizes come before record fields and term indexes, which use the code width and block
// sizes; search fields before the field menu, record fields and term indexes; record fields before
// the key check and the order keys. A key that no step asks for has no effect.
Schema ParseSchema(std::string_view text, const std::string& source) {
  Reader r{source};
  json j;
  try {
    // Only the parsing is wrapped. The steps below test a value's type before using it and report
    // through the Reader, with the path of the item.
    j = json::parse(text);
  } catch (const json::exception& e) {  // a syntax error, or a number no double holds
    throw BuildError(source + ": not valid JSON: " + e.what());
  }
  if (!j.is_object()) r.Fail("the schema", "must be a JSON object");
  Schema s;
  ParseNamesAndTexts(r, j, s);
  ParseSizes(r, j, s);
  ParseFileNames(r, j, s);
  ParseSearchFields(r, j, s);
  CheckValueLists(r, s);
  ParseFieldMenu(r, j, s);
  ParseRecordFields(r, j, s);
  CheckKeysAndStoredOrder(r, j, s);
  ParseTemplatesAndLabels(r, j, s);
  ParseExportFields(r, j, s);
  ParseHintsHelpAndTitles(r, j, s);
  ParseKeysAndMenus(r, j, s);
  ParseTermIndexes(r, j, s);
  ParseOrderKeys(r, j, s);
  return s;
}

// The bundled text passes through the same checks as a schema given by the user, so a mistake in
// it surfaces as a BuildError under this source name. It is parsed anew on each call.
Schema BundledSchema() {
  auto text = FindEmbeddedFile("industrial.json");
  if (!text) throw BuildError("the bundled schema is missing from this build");
  return ParseSchema(*text, "bundled schema industrial.json");
}

}  // namespace seeker::tools
