// The operating system's limits, read with getrlimit.
#include "platform/limits.h"

#include <sys/resource.h>

#include <climits>

namespace seeker {

long OpenFileLimit() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return LONG_MAX;
  return limit.rlim_cur > static_cast<rlim_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(limit.rlim_cur);
}

}  // namespace seeker
