#pragma once
// The settings store's waits for the disk, on a thread of their own. A commit on the frame thread
// only hands its pages to the system (SQLite in WAL mode, synchronous=NORMAL): from then on the
// change survives the game being killed, and the frame goes on at once. This thread then makes the
// write-ahead log safe from a power cut (one flush covers every commit made meanwhile) and folds
// the log into the file when asked, through a connection of its own. Not built for the browser,
// which has no threads and whose files live in memory until the page copies them away.

#ifndef __EMSCRIPTEN__

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

struct sqlite3;

namespace nf {

class DiskFlusher {
 public:
  /// Starts the thread for the store at `file`.
  explicit DiskFlusher(std::filesystem::path file);
  /// Finishes what was asked (the last commits reach the disk), then stops the thread.
  ~DiskFlusher();
  DiskFlusher(const DiskFlusher&) = delete;
  DiskFlusher& operator=(const DiskFlusher&) = delete;

  /// The store's commit number `commit` is in the log; never waits for the disk.
  void Committed(uint64_t commit);
  /// Asks for the log to be folded into the file (a quiet moment); never waits for the disk.
  void RequestCheckpoint();
  /// Waits until every commit handed over is on the disk and every checkpoint asked for is done
  /// (shutdown, tests; never in a frame). False when a flush failed since the last wait.
  bool Wait();
  /// The newest commit known to be on the disk.
  uint64_t flushedCommit() const;
  /// Flushes of the log this thread made, and those that failed.
  uint64_t flushes() const;
  uint64_t failures() const;
  /// Checkpoints this thread ran.
  uint64_t checkpoints() const;

 private:
  void Run();
  bool FlushLog();
  void FoldLog();

  const std::filesystem::path file_;
  sqlite3* db_ = nullptr;  // opened on this thread, for checkpoints only
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  uint64_t committed_ = 0;
  uint64_t attempted_ = 0;  // the newest commit a flush was tried for
  uint64_t flushed_ = 0;
  uint64_t flushes_ = 0;
  uint64_t failures_ = 0;
  uint64_t failuresSeen_ = 0;
  uint64_t checkpoints_ = 0;
  bool checkpointWanted_ = false;
  bool working_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace nf

#endif
