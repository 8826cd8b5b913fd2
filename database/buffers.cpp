// The database readers' buffers in the layout area.
#include "database/buffers.h"

#include "database/dictionary.h"
#include "database/records.h"
#include "database/termindex.h"

namespace seeker {

// Carries buffer sizes out of the filled dictionary and later hands the divided layout area to the
// record store and the term indexes. Some sizes are derived values, so the dictionary must be
// loaded first.
format::LayoutSizes DatabaseLayoutSizes() {
  format::LayoutSizes sizes;
  sizes.records = dictionary.recordCount;
  for (int k = 1; k <= dictionary.termIndexCount; ++k)
    sizes.termIndexes.push_back(format::TermIndexSizes{dictionary.entryCacheBytes, dictionary.blockBufferBytes});
  sizes.positionBlockBytes = dictionary.positionBlockSize;
  sizes.recordWindowBytes = dictionary.windowSize;
  return sizes;
}

void UseLayoutArea(uint8_t* base, const format::LayoutAreas& areas) {
  Records().Attach(base + areas.positionBlock, base + areas.recordWindow);
  for (int k = 1; k <= dictionary.termIndexCount && k <= static_cast<int>(areas.termIndexes.size()); ++k) {
    // Index numbers start at 1 but the area list at 0, so index 1 uses element 0.
    const format::TermIndexAreas& a = areas.termIndexes[static_cast<size_t>(k - 1)];
    AttachTermBuffers(k, base + a.blockBuffer, base + a.entryCache);
  }
}

}  // namespace seeker
