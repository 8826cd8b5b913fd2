// Record retrieval: the record position file, the record text file read
// through a memory window, and the field accessor. The two files' layout is
// described in database/filelayouts.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace seeker {

// Reads made so far, for tests and benchmarks.
struct RecordReadCounts {
  long positionBlocks = 0;
  long windows = 0;
};

class RecordStore {
 public:
  // Forgets the block and the window held; the buffers are sized from the
  // dictionary (S + 4 and W bytes) unless Attach gave others.
  void Reset();
  // Points the position block (S + 4 bytes) and the window (W bytes) at
  // buffers in the layout area.
  void Attach(uint8_t* positionBlock, uint8_t* window);
  // The text of record r (1 to N). Raises 111 at location 310 when the files
  // hold less than the record needs or its positions are none.
  std::string Read(uint32_t record);
  const RecordReadCounts& counts() const { return counts_; }
  long heldBlock() const { return heldBlock_; }
  uint64_t windowStart() const { return windowStart_; }
  // The window offset of the record read last.
  size_t lastOffset() const { return lastOffset_; }

 private:
  uint8_t* PositionBuffer();
  uint8_t* WindowBuffer();
  std::vector<uint8_t> ownBlock_;
  std::vector<uint8_t> ownWindow_;
  uint8_t* attachedBlock_ = nullptr;
  uint8_t* attachedWindow_ = nullptr;
  long heldBlock_ = -1;
  size_t blockBytes_ = 0;     // bytes of the held block that arrived
  bool windowHeld_ = false;
  uint64_t windowStart_ = 0;  // D
  size_t windowBytes_ = 0;    // bytes of the window that arrived
  size_t lastOffset_ = 0;
  RecordReadCounts counts_;
};

// The record store of the run.
RecordStore& Records();
void ResetRecordStore();

// The text of record r.
std::string ReadRecord(uint32_t record);
// The loading's cheap check of the record files: the position file holds
// position N + 1 and the text file reaches the byte before it. Raises 111
// at location 58 when either falls short.
void CheckRecordFiles();
// Field n of a record text: from after the first byte 126 + n (the start when
// absent) to before the first byte 127 + n (the end of the record when
// absent).
std::string_view FieldText(std::string_view record, int field);

}  // namespace seeker
