#include "infrastructure/db/log_write_buffer.hpp"

#include <sqlite3.h>

#include <cstring>

namespace mavrel::infrastructure::db {
namespace {

// The platform's file system on Unix writes at most 128 KiB - 1 at a time.
constexpr int kBufferBytes = 120 * 1024;

// What SQLite holds for an open file of this file system: its own part,
// then the platform's file, which lives right after this struct.
struct BufferedFile {
  sqlite3_file base;
  sqlite3_file* real;
  bool gathers;         // a write-ahead log
  char* buffer;         // the gathered bytes; null until the first
  sqlite3_int64 start;  // where in the file buffer[0] goes
  int used;
  bool commit_frame;  // the last write was the header of a commit's frame
};
static_assert(sizeof(BufferedFile) % 8 == 0, "the platform's file must stay aligned");

BufferedFile* Of(sqlite3_file* file) { return reinterpret_cast<BufferedFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Of(file)->real; }
sqlite3_vfs* Real(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int Flush(BufferedFile* f) {
  if (f->used == 0) return SQLITE_OK;
  const int used = f->used;
  f->used = 0;
  return f->real->pMethods->xWrite(f->real, f->buffer, used, f->start);
}

// A frame of the log is written as its 24-byte header, then its page; the
// header of a transaction's last frame holds the size of the database after
// it (bytes 4 to 7), every other frame's zero.
bool IsCommitFrameHeader(const void* data, int amount) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  return amount == 24 && (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
}

int Gather(BufferedFile* f, const void* data, int amount, sqlite3_int64 offset) {
  if (f->used > 0 && offset == f->start + f->used && amount <= kBufferBytes - f->used) {
    std::memcpy(f->buffer + f->used, data, static_cast<size_t>(amount));
    f->used += amount;
    return SQLITE_OK;
  }
  if (const int rc = Flush(f); rc != SQLITE_OK) return rc;
  if (f->buffer == nullptr && amount < kBufferBytes) {
    f->buffer = static_cast<char*>(sqlite3_malloc(kBufferBytes));
  }
  if (f->buffer == nullptr || amount >= kBufferBytes) {
    return f->real->pMethods->xWrite(f->real, data, amount, offset);
  }
  std::memcpy(f->buffer, data, static_cast<size_t>(amount));
  f->start = offset;
  f->used = amount;
  return SQLITE_OK;
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  BufferedFile* f = Of(file);
  if (!f->gathers) return f->real->pMethods->xWrite(f->real, data, amount, offset);
  if (const int rc = Gather(f, data, amount, offset); rc != SQLITE_OK) return rc;
  // A commit is in the file once its last page is: SQLite makes it visible
  // to other connections next, whether or not it syncs first.
  if (f->commit_frame) {
    f->commit_frame = false;
    return Flush(f);
  }
  f->commit_frame = IsCommitFrameHeader(data, amount);
  return SQLITE_OK;
}

int Close(sqlite3_file* file) {
  BufferedFile* f = Of(file);
  const int flushed = Flush(f);
  const int closed = f->real->pMethods->xClose(f->real);
  sqlite3_free(f->buffer);
  f->buffer = nullptr;
  return flushed != SQLITE_OK ? flushed : closed;
}

// The calls before which the gathered bytes must be in the file.
int Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
  if (const int rc = Flush(Of(file)); rc != SQLITE_OK) return rc;
  return Real(file)->pMethods->xRead(Real(file), data, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  if (const int rc = Flush(Of(file)); rc != SQLITE_OK) return rc;
  return Real(file)->pMethods->xTruncate(Real(file), size);
}
int Sync(sqlite3_file* file, int flags) {
  if (const int rc = Flush(Of(file)); rc != SQLITE_OK) return rc;
  return Real(file)->pMethods->xSync(Real(file), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  if (const int rc = Flush(Of(file)); rc != SQLITE_OK) return rc;
  return Real(file)->pMethods->xFileSize(Real(file), size);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
  if (const int rc = Flush(Of(file)); rc != SQLITE_OK) return rc;
  return Real(file)->pMethods->xFileControl(Real(file), op, arg);
}

const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
    [](sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); },
    FileControl,
    [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
      return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) {
      return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    },
    [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
    [](sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); },
    [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
      return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
    },
    [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
      return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
    },
};

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  BufferedFile* f = Of(file);
  std::memset(f, 0, sizeof(BufferedFile));
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  const int rc = Real(vfs)->xOpen(Real(vfs), name, f->real, flags, out_flags);
  // SQLite closes a file whose methods are set, even when the open failed.
  if (f->real->pMethods != nullptr) {
    // Both platforms' files answer every call of version 3.
    f->gathers = (flags & SQLITE_OPEN_WAL) != 0 && f->real->pMethods->iVersion >= 3;
    f->base.pMethods = &kMethods;
  }
  return rc;
}

// The platform's file system with this one's open: every other call goes
// to the platform's, handed the platform's own.
const char* Register() {
  static sqlite3_vfs vfs;
  sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
  if (real == nullptr || real->iVersion < 2) return nullptr;
  vfs.iVersion = 2;
  vfs.szOsFile = static_cast<int>(sizeof(BufferedFile)) + real->szOsFile;
  vfs.mxPathname = real->mxPathname;
  vfs.zName = "mavrel-log-buffer";
  vfs.pAppData = real;
  vfs.xOpen = Open;
  vfs.xDelete = [](sqlite3_vfs* v, const char* name, int sync) {
    return Real(v)->xDelete(Real(v), name, sync);
  };
  vfs.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
    return Real(v)->xAccess(Real(v), name, flags, out);
  };
  vfs.xFullPathname = [](sqlite3_vfs* v, const char* name, int size, char* out) {
    return Real(v)->xFullPathname(Real(v), name, size, out);
  };
  vfs.xDlOpen = [](sqlite3_vfs* v, const char* name) { return Real(v)->xDlOpen(Real(v), name); };
  vfs.xDlError = [](sqlite3_vfs* v, int size, char* out) { Real(v)->xDlError(Real(v), size, out); };
  vfs.xDlSym = [](sqlite3_vfs* v, void* lib, const char* symbol) {
    return Real(v)->xDlSym(Real(v), lib, symbol);
  };
  vfs.xDlClose = [](sqlite3_vfs* v, void* lib) { Real(v)->xDlClose(Real(v), lib); };
  vfs.xRandomness = [](sqlite3_vfs* v, int size, char* out) {
    return Real(v)->xRandomness(Real(v), size, out);
  };
  vfs.xSleep = [](sqlite3_vfs* v, int micros) { return Real(v)->xSleep(Real(v), micros); };
  vfs.xCurrentTime = [](sqlite3_vfs* v, double* out) {
    return Real(v)->xCurrentTime(Real(v), out);
  };
  vfs.xGetLastError = [](sqlite3_vfs* v, int size, char* out) {
    return Real(v)->xGetLastError(Real(v), size, out);
  };
  vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* out) {
    return Real(v)->xCurrentTimeInt64(Real(v), out);
  };
  if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) return nullptr;
  return vfs.zName;
}

}  // namespace

const char* LogWriteBufferVfs() {
  static const char* const name = Register();
  return name;
}

}  // namespace mavrel::infrastructure::db
