// The output order: the order question, the sort of a set through its
// output-order key file into the order list, and the reading of a set in
// output order.
#include "output/order.h"
#include "platform/filescope.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "database/dictionary.h"
#include "frame/globals.h"
#include "frame/menudriver.h"
#include "options/settings.h"
#include "platform/failure.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace seeker {

SortReadLog sortReadLog;

namespace {

inline constexpr std::string_view kRankBox = " ESCAPE cancels rank ";
inline constexpr std::string_view kBy = "by ";
constexpr uint32_t kBlockBytes = 2 * kKeysPerBlock;  // 32000

// Reads block b of the key file (the keys of records 16000 b + 1 to
// 16000 (b + 1)) over the order list's place in the work area. The file
// holds a key for each of the database's records: the last block may end
// at the file's end before 32,000 bytes, which leaves the rest of the place
// as it was; a file that ends before the last record's key is damaged.
void ReadKeyBlock(const std::string& keyFile, int block) {
  const uint32_t offset = kBlockBytes * static_cast<uint32_t>(block);
  uint16_t count = static_cast<uint16_t>(kBlockBytes);
  ReadBlock({BufferId::WorkArea, kWorkAreaSecondList}, count, static_cast<uint16_t>(offset & 0xFFFF),
            static_cast<uint16_t>(offset >> 16), keyFile);
  const uint64_t keyBytes = 2 * static_cast<uint64_t>(std::max(0L, RecordCount()));
  const uint64_t due = keyBytes > offset ? std::min<uint64_t>(kBlockBytes, keyBytes - offset) : 0;
  if (count < due) RaiseAt(kErrShortDatabaseFile, kLocOrderKeys);
  if (sortReadLog.reads < static_cast<int>(std::size(sortReadLog.blocks)))
    sortReadLog.blocks[sortReadLog.reads] = block;
  ++sortReadLog.reads;
}

}  // namespace

DialogAnswer AskOrder(std::string_view verb) {
  const OptionRow& orders = settings.row(kRowOutputOrder);
  std::vector<std::string> items;
  for (int o = 1; o <= kOrderCount; ++o)
    items.push_back(std::string(verb) + std::string(kBy) + orders.choices.at(static_cast<size_t>(o - 1)));

  return AskListChoice(items, 1);
}

int SortSet(int set, int order) {
  FileScope files;  // the order file and the records, each through one handle
  sortReadLog = {};
  if (set < 1 || set >= setTable.entries()) return kOrderZipCode;
  const int n = setTable.size(set);
  if (order <= kOrderZipCode || order > kOrderCount || !Sortable(n)) return kOrderZipCode;

  MessageBox({std::string(kRankBox)});
  const std::string keyFile = DatabaseFileName(dictionary.firstOrderFile + order - 2);
  uint8_t* work = BufferSegment(BufferId::WorkArea);
  const uint8_t* held = work + kWorkAreaSecondList;
  int block = 0;
  ReadKeyBlock(keyFile, block);

  // Gather the key of every record at byte 2i. The records ascend, so each
  // block is read at most once, when the first record beyond the block held
  // comes up (a record below it would be read again, never out of place).
  const int first = setTable.start(set);
  for (int i = 0; i < n; ++i) {
    const uint32_t r = HitAt(first + i);
    const uint32_t lowest = static_cast<uint32_t>(kKeysPerBlock) * static_cast<uint32_t>(block);
    if (r > lowest + kKeysPerBlock || (r <= lowest && r != 0)) {
      block = static_cast<int>((r - 1) / kKeysPerBlock);
      ReadKeyBlock(keyFile, block);
    }
    const uint32_t at = r == 0 ? 0 : 2 * (r - 1) - kBlockBytes * static_cast<uint32_t>(block);
    work[2 * i] = held[at];
    work[2 * i + 1] = held[at + 1];
    if (PollInterruptKey().result == 27) return kOrderZipCode;
  }

  const uint32_t last = 2 * static_cast<uint32_t>(n - 1);
  SortWithTags(BufferId::WorkArea, 0, last, BufferId::WorkArea, kWorkAreaSecondList, kWorkAreaSecondList + last);
  if (order == kOrderEmployees) ReverseRecords(BufferId::WorkArea, kWorkAreaSecondList, kWorkAreaSecondList + last);
  return order;
}

int OrderListEntry(int j) {
  return ReadFarWord({BufferId::WorkArea, kWorkAreaSecondList + 2 * static_cast<uint32_t>(j)});
}

RecordNumber RecordAtOutput(int set, int j, bool sorted) {
  const int position = sorted ? OrderListEntry(j) : j + 1;
  return HitAt(setTable.start(set) + position - 1);
}

}  // namespace seeker
