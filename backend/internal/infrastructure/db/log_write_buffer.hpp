#pragma once

namespace mavrel::infrastructure::db {

// The name of a SQLite file system, over the platform's own, that gathers
// what a connection writes to its write-ahead log into one write per
// 120 KiB, instead of two per page (a frame's header, then its page): a
// commit of many pages otherwise spends much of its time entering the
// kernel. Every other file, and everything else done to the log, goes
// through unchanged.
//
// The gathered writes reach the file at the end of each commit's frames,
// before SQLite makes the commit visible to other connections, and before
// the log is synced, truncated, measured, read or closed.
//
// Registered with SQLite on the first call; safe to call again.
const char* LogWriteBufferVfs();

}  // namespace mavrel::infrastructure::db
