// Test helper: makes, inspects and removes System V segments by hand, so
// that tests can prepare contents the natives would never write.
//   shm_tool make KEY SIZE FILLBYTE [COUNT]
//                                     make a segment (mode 0600), its first
//                                     COUNT (default all) bytes set to one
//                                     value and the rest zero, print its id
//   shm_tool dump KEY                 print id, mode (octal), size, then the
//                                     bytes as hex on one line
//   shm_tool rm ID KEY                remove the segment with that id, only
//                                     while it still has that key
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "shm_tool: %s: %s\n", what, std::strerror(errno));
  return 1;
}

int Make(key_t key, size_t size, int fill, size_t count) {
  const int id = shmget(key, size, IPC_CREAT | IPC_EXCL | 0600);
  if (id < 0) return Fail("shmget");
  void* base = shmat(id, nullptr, 0);
  if (base == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return Fail("shmat");
  }
  std::memset(base, fill, count < size ? count : size);
  shmdt(base);
  std::printf("%d\n", id);
  return 0;
}

int Dump(key_t key) {
  const int id = shmget(key, 0, 0);
  if (id < 0) return Fail("shmget");
  shmid_ds info;
  if (shmctl(id, IPC_STAT, &info) != 0) return Fail("shmctl");
  const unsigned char* base = static_cast<const unsigned char*>(shmat(id, nullptr, SHM_RDONLY));
  if (base == reinterpret_cast<const void*>(-1)) return Fail("shmat");
  std::printf("%d %o %zu\n", id, static_cast<unsigned>(info.shm_perm.mode & 0777),
              static_cast<size_t>(info.shm_segsz));
  for (size_t i = 0; i < info.shm_segsz; ++i) std::printf("%02x", base[i]);
  std::printf("\n");
  shmdt(base);
  return 0;
}

// Another process may own the id by now; only our key is removed.
int Remove(int id, key_t key) {
  shmid_ds info;
  if (shmctl(id, IPC_STAT, &info) != 0) return Fail("shmctl");
  if (info.shm_perm.__key != key) {
    std::fprintf(stderr, "shm_tool: segment %d has another key\n", id);
    return 1;
  }
  if (shmctl(id, IPC_RMID, nullptr) != 0) return Fail("shmctl");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "make") == 0) {
    const size_t size = std::strtoul(argv[3], nullptr, 10);
    return Make(static_cast<key_t>(std::strtol(argv[2], nullptr, 10)), size,
                static_cast<int>(std::strtol(argv[4], nullptr, 0)),
                argc == 6 ? std::strtoul(argv[5], nullptr, 10) : size);
  }
  if (argc == 3 && std::strcmp(argv[1], "dump") == 0) {
    return Dump(static_cast<key_t>(std::strtol(argv[2], nullptr, 10)));
  }
  if (argc == 4 && std::strcmp(argv[1], "rm") == 0) {
    return Remove(static_cast<int>(std::strtol(argv[2], nullptr, 10)),
                  static_cast<key_t>(std::strtol(argv[3], nullptr, 10)));
  }
  std::fprintf(stderr, "usage: shm_tool make KEY SIZE FILLBYTE [COUNT] | dump KEY | rm ID KEY\n");
  return 2;
}
