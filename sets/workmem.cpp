// The work buffers.
#include "sets/workmem.h"

namespace seeker {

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
