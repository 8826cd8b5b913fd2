// The database readers' buffers in the layout area.
#include "database/buffers.h"

#include "database/dictionary.h"
#include "database/records.h"
#include "database/termindex.h"
#include "sets/workmem.h"

namespace seeker {

LayoutSizes DatabaseLayoutSizes() {
  LayoutSizes sizes;
  sizes.records = dictionary.recordCount;
  for (int k = 1; k <= dictionary.termIndexCount; ++k)
    sizes.termIndexes.push_back(TermIndexSizes{dictionary.entryCacheBytes, dictionary.blockBufferBytes});
  sizes.positionBlockBytes = dictionary.positionBlockSize;
  sizes.recordWindowBytes = dictionary.windowSize;
  return sizes;
}

void UseLayoutArea(const LayoutAreas& areas) {
  uint8_t* base = Work().layoutArea.data();
  Records().Attach(base + areas.positionBlock, base + areas.recordWindow);
  for (int k = 1; k <= dictionary.termIndexCount && k <= static_cast<int>(areas.termIndexes.size()); ++k) {
    const TermIndexAreas& a = areas.termIndexes[static_cast<size_t>(k - 1)];
    AttachTermBuffers(k, base + a.blockBuffer, base + a.entryCache);
  }
}

}  // namespace seeker
