// The work buffers.
#include "sets/workmem.h"

#include "database/filelayouts.h"

namespace seeker {

// The layout area is one whole work buffer, divided as the formats say.
static_assert(format::kLayoutAreaBytes == kWorkBufferBytes);

WorkMemory& Work() {
  static WorkMemory memory;
  return memory;
}

uint8_t* BufferSegment(BufferId id) {
  switch (id) {
    case BufferId::LayoutArea: return Work().layoutArea.data();
    case BufferId::HitList: return Work().hitList.data();
    case BufferId::WorkArea: return Work().workArea.data();
  }
  return nullptr;
}

}  // namespace seeker
