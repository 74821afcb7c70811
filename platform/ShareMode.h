// Sharing modes between processes: an exclusive open keeps every other process out, and a shared
// open fails while another process holds the file exclusively. Emulated with open-file-description
// locks on two reserved bytes far above every range the engine locks; they go away when the
// descriptor is closed, also when the process dies.
#pragma once

#include <cstdint>

namespace platform {

class FileSystem;

// Every shared open holds a shared lock on the first byte, every exclusive open on the second.
constexpr int64_t kSharedOpenByte = int64_t{1} << 62;
constexpr int64_t kExclusiveOpenByte = kSharedOpenByte + 1;

// 0 when the open may go ahead, EACCES when another process's open conflicts with it. Only shared
// locks are taken, so this works on descriptors opened for reading.
int AcquireShareMode(FileSystem& fileSystem, int fd, bool exclusive);

}  // namespace platform
