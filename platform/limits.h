// Limits that the operating system grants the program.
#pragma once

namespace seeker {

// The number of files the program may hold open at once (the soft limit),
// or a large number when there is no limit.
long OpenFileLimit();

}  // namespace seeker
