// Failure raising and the errno mapping.
#include "platform/failure.h"

#include <cerrno>

namespace seeker {

// Turns a failed step into a thrown Failure: MapErrno translates errno, and Raise stamps the
// number with whatever currentLocation holds at that moment, so a step that leaves it unset is
// reported under the previous one.
int currentLocation = 0;

void Raise(int error) { throw Failure(error, currentLocation); }
void RaiseAt(int error, int location) { throw Failure(error, location); }

int MapErrno(int err) {
  switch (err) {
    // A missing parent directory also gives ENOENT, so RaiseOpenErrno tests for that before
    // relying on this case.
    case ENOENT: return kErrFileNotFound;
    case ENOTDIR: return kErrPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case EMFILE:
    case ENFILE:
    case EISDIR:
    case EBUSY:
    case ETXTBSY: return kErrAccess;
    case ENOMEM: return kErrOutOfMemory;
    case ENXIO:
    case ENODEV: return kErrDeviceUnavailable;
    case EAGAIN: return kErrDeviceTimeout;
    case EPIPE: return kErrDeviceFault;
    case ENAMETOOLONG:
    case EINVAL: return kErrBadFileName;
    case EIO: return kErrDiskNotReady;
    // Unlisted values, 0 included, still yield a usable error number.
    default: return kErrAccess;
  }
}

}  // namespace seeker
