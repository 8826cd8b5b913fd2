// The three 64 KB work buffers of the run, in address order: the layout area
// (screen saves, note bitmaps, index caches, record window, line buffer), the
// hit list and the work area. They are part of the program image and live for
// the whole run.
#pragma once

#include <array>
#include <cstdint>

namespace seeker {

constexpr int kWorkBufferBytes = 65536;
using WorkBuffer = std::array<uint8_t, kWorkBufferBytes>;

enum class BufferId { LayoutArea = 0, HitList = 1, WorkArea = 2 };

struct WorkMemory {
  alignas(16) WorkBuffer layoutArea{};
  alignas(16) WorkBuffer hitList{};
  alignas(16) WorkBuffer workArea{};
};

WorkMemory& Work();
// The buffer a handle names.
uint8_t* BufferSegment(BufferId id);

// The layout area's division (the screen save area first) is
// format::PlaceLayoutAreas in database/filelayouts.h.

}  // namespace seeker
