// ReadRecord through the position block and the record window, and the
// field accessor FieldText.
#include "database/records.h"

#include <algorithm>
#include <cmath>

#include "database/dictionary.h"
#include "database/filelayouts.h"
#include "platform/failure.h"
#include "platform/filescope.h"

namespace seeker {
namespace {

constexpr uint64_t kLookBehind = 2000;  // a new window starts this far before its record

// Record files that hold less than their positions promise are a damaged
// database, which never ends the program while it runs.
[[noreturn]] void RecordFilesShort() { RaiseAt(kErrShortDatabaseFile, kLocReadRecord); }

// A stored position as a whole number from 1, or 0 when it is none.
uint64_t PositionValue(const uint8_t* p) {
  double v = format::DecodeSingle(p);
  if (!(v >= 1.0) || v > 4294967295.0 || v != std::floor(v)) return 0;
  return static_cast<uint64_t>(v);
}

}  // namespace

void RecordStore::Reset() {
  heldBlock_ = -1;
  blockBytes_ = 0;
  windowHeld_ = false;
  windowStart_ = 0;
  windowBytes_ = 0;
  lastOffset_ = 0;
  counts_ = RecordReadCounts{};
  ownBlock_.assign(static_cast<size_t>(std::max(dictionary.positionBlockSize, 0)) + 4, 0);
  ownWindow_.assign(static_cast<size_t>(std::max(dictionary.windowSize, 0)), 0);
  attachedBlock_ = nullptr;
  attachedWindow_ = nullptr;
}

void RecordStore::Attach(uint8_t* positionBlock, uint8_t* window) {
  attachedBlock_ = positionBlock;
  attachedWindow_ = window;
  heldBlock_ = -1;
  windowHeld_ = false;
}

uint8_t* RecordStore::PositionBuffer() { return attachedBlock_ ? attachedBlock_ : ownBlock_.data(); }
uint8_t* RecordStore::WindowBuffer() { return attachedWindow_ ? attachedWindow_ : ownWindow_.data(); }

std::string RecordStore::Read(uint32_t record) {
  const uint64_t blockSize = static_cast<uint64_t>(std::max(dictionary.positionBlockSize, 0));
  const uint64_t windowSize = static_cast<uint64_t>(std::max(dictionary.windowSize, 0));
  const uint64_t perBlock = blockSize / 4;  // E
  if (record < 1 || perBlock == 0 || (!attachedBlock_ && ownBlock_.size() < blockSize + 4) ||
      (!attachedWindow_ && ownWindow_.size() < windowSize))
    RecordFilesShort();

  // The record's position value: block b, place i from 1.
  const uint64_t block = (record - 1) / perBlock;
  const uint64_t place = record - block * perBlock;

  // The position block, with the 4 bytes after it, read unless held.
  uint8_t* positions = PositionBuffer();
  if (heldBlock_ != static_cast<long>(block)) {
    heldBlock_ = -1;
    blockBytes_ = ReadBlock(databaseLocation + dictionary.positionFileName, block * blockSize, positions, blockSize + 4);
    ++counts_.positionBlocks;
    heldBlock_ = static_cast<long>(block);
  }
  if (4 * place + 4 > blockBytes_) RecordFilesShort();

  // The record's start and end.
  const uint64_t start = PositionValue(positions + 4 * (place - 1));
  const uint64_t end = PositionValue(positions + 4 * place);
  if (start == 0 || end < start || end - start > static_cast<uint64_t>(format::kMaxRecordBytes)) RecordFilesShort();
  const uint64_t length = end - start;

  // Inside the window held?
  uint8_t* window = WindowBuffer();
  bool inside = windowHeld_ && start > windowStart_ && end <= windowStart_ + windowSize &&
                start - windowStart_ - 1 + length <= windowBytes_;
  if (!inside) {
    // A new window, starting 2000 bytes before the record.
    windowHeld_ = false;
    windowStart_ = start > kLookBehind ? start - kLookBehind : 0;
    windowBytes_ = ReadBlock(databaseLocation + dictionary.textFileName, windowStart_, window, windowSize);
    ++counts_.windows;
    windowHeld_ = windowBytes_ > 0;
  }
  const uint64_t offset = start - windowStart_ - 1;
  if (offset + length > windowBytes_) RecordFilesShort();
  lastOffset_ = static_cast<size_t>(offset);
  // The record's bytes.
  return std::string(reinterpret_cast<const char*>(window + offset), static_cast<size_t>(length));
}

void CheckRecordFiles() {
  const uint64_t records = static_cast<uint64_t>(std::max(dictionary.recordCount, 0L));
  // Position N + 1, the end of the last record, is the position file's last value.
  uint8_t last[4];
  if (ReadBlock(databaseLocation + dictionary.positionFileName, 4 * records, last, 4) < 4)
    RaiseAt(kErrShortDatabaseFile, kLocRecordSizes);
  const uint64_t end = PositionValue(last);
  if (end == 0) RaiseAt(kErrShortDatabaseFile, kLocRecordSizes);
  // The last record's last byte, at position end - 1, is byte end - 2 from 0.
  uint8_t byte;
  if (end > 1 && ReadBlock(databaseLocation + dictionary.textFileName, end - 2, &byte, 1) < 1)
    RaiseAt(kErrShortDatabaseFile, kLocRecordSizes);
}

RecordStore& Records() {
  static RecordStore store;
  return store;
}

void ResetRecordStore() { Records().Reset(); }

std::string ReadRecord(uint32_t record) { return Records().Read(record); }

std::string_view FieldText(std::string_view record, int field) {
  const int opening = format::kRecordFieldMarkerBase + field;
  if (field < 1 || opening > 255) return {};
  size_t from = record.find(static_cast<char>(opening));
  from = from == std::string_view::npos ? 0 : from + 1;
  size_t to = std::string_view::npos;
  if (opening + 1 <= 255) to = record.find(static_cast<char>(opening + 1));
  // A missing closing marker: the field runs to the record's end.
  if (to == std::string_view::npos) to = record.size();
  if (to < from) return {};
  return record.substr(from, to - from);
}

}  // namespace seeker
