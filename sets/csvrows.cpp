// The record reader of comma-separated files: a byte at a time, one record
// held, fields turned into code page 437 as each one ends.
#include "sets/csvrows.h"

#include <cstdint>
#include <utility>

#include "platform/cp437.h"

namespace seeker {

bool Utf8ToCodePage(const std::string& utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t u = 0;
    if (!NextCodePoint(utf8, i, u, true)) return false;
    const auto c = UnicodeToCp437(u);
    out += c ? static_cast<char>(*c) : '?';
  }
  return true;
}

CsvRowReader::CsvRowReader(std::function<int()> next) : next_(std::move(next)) {}

int CsvRowReader::Peek() {
  if (back_.empty()) back_.push_back(next_());
  return back_.back();
}

int CsvRowReader::Get() {
  int c;
  if (!back_.empty()) {
    c = back_.back();
    back_.pop_back();
  } else {
    c = next_();
  }
  if (c == 0) nul_ = true;
  if (c >= 0 && raw_.size() < kCsvRecordLimit) raw_ += static_cast<char>(c);
  return c;
}

void CsvRowReader::EndField() {
  std::string text;
  if (!bad_ && !Utf8ToCodePage(field_, text)) bad_ = true;
  fields_.push_back(std::move(text));
  field_.clear();
}

// Passes over the rest of a line, quotes or not: where a record cannot be
// read, the next line is the best place to go on from.
void CsvRowReader::SkipToLineEnd(int c) {
  while (c >= 0 && c != '\n' && c != '\r') c = Get();
  if (c == '\r') {
    const int d = Peek();
    if (d == '\n') Get();
  }
}

CsvRowReader::Row CsvRowReader::Unreadable() {
  fields_.clear();
  while (!raw_.empty() && (raw_.back() == '\n' || raw_.back() == '\r')) raw_.pop_back();
  return Row::Unreadable;
}

CsvRowReader::Row CsvRowReader::Next() {
  if (!started_) {
    started_ = true;
    // A byte-order mark is not part of the first field; bytes that only
    // begin like one are read as the record's own.
    const int a = next_();
    const int b = a == 0xEF ? next_() : -2;
    const int c = b == 0xBB ? next_() : -2;
    if (a == 0xEF && b == 0xBB && c == 0xBF) {
      bom_ = true;
    } else {
      for (int x : {c, b, a})
        if (x != -2) back_.push_back(x);
    }
  }
  for (;;) {
    fields_.clear();
    field_.clear();
    raw_.clear();
    bad_ = false;
    nul_ = false;
    int c = Get();
    if (c < 0) return Row::End;
    if (c == '\n' || c == '\r') {  // an empty line
      if (c == '\r' && Peek() == '\n') Get();
      continue;
    }
    for (;;) {
      // One field, c its first byte.
      if (c == '"') {
        for (;;) {
          c = Get();
          if (c < 0) {
            return Unreadable();  // the quote was never closed
          }
          if (c == '"') {
            c = Get();
            if (c != '"') break;
          }
          field_ += static_cast<char>(c);
          if (raw_.size() >= kCsvRecordLimit) {
            SkipToLineEnd(Get());
            return Unreadable();
          }
        }
        if (c >= 0 && c != ',' && c != '\n' && c != '\r') {
          // Text after the closing quote.
          SkipToLineEnd(c);
          return Unreadable();
        }
      } else {
        while (c >= 0 && c != ',' && c != '\n' && c != '\r') {
          if (c == '"') bad_ = true;  // a quote inside an unquoted field
          field_ += static_cast<char>(c);
          if (raw_.size() >= kCsvRecordLimit) {
            SkipToLineEnd(Get());
            return Unreadable();
          }
          c = Get();
        }
      }
      EndField();
      if (c == ',') {
        if (raw_.size() >= kCsvRecordLimit) {
          SkipToLineEnd(Get());
          return Unreadable();
        }
        c = Get();
        continue;
      }
      break;
    }
    // The line end that closed the record is not part of it.
    const bool lineEnd = c == '\n' || c == '\r';
    if (c == '\r' && Peek() == '\n') Get();
    if (lineEnd)
      while (!raw_.empty() && (raw_.back() == '\n' || raw_.back() == '\r')) raw_.pop_back();
    if (bad_ || nul_) return Unreadable();
    return Row::Read;
  }
}

}  // namespace seeker
