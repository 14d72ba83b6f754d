#ifndef __EMSCRIPTEN__

#include "platform/settings/DiskFlusher.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

namespace nf {

DiskFlusher::DiskFlusher(std::filesystem::path file) : file_(std::move(file)) {
  thread_ = std::thread([this] { Run(); });
}

DiskFlusher::~DiskFlusher() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void DiskFlusher::Committed(uint64_t commit) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (commit <= committed_) return;
    committed_ = commit;
  }
  wake_.notify_one();
}

void DiskFlusher::RequestCheckpoint() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    checkpointWanted_ = true;
  }
  wake_.notify_one();
}

bool DiskFlusher::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return !working_ && !checkpointWanted_ && attempted_ >= committed_; });
  return std::exchange(failuresSeen_, failures_) == failures_;
}

uint64_t DiskFlusher::flushedCommit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return flushed_;
}

uint64_t DiskFlusher::flushes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return flushes_;
}

uint64_t DiskFlusher::failures() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failures_;
}

uint64_t DiskFlusher::checkpoints() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return checkpoints_;
}

void DiskFlusher::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || checkpointWanted_ || committed_ > attempted_; });
    if (!checkpointWanted_ && committed_ <= attempted_) break;  // stopping, with nothing left
    const uint64_t target = committed_;
    const bool fold = std::exchange(checkpointWanted_, false);
    const bool flush = target > attempted_;
    working_ = true;
    lock.unlock();
    // The disk is waited for with the lock free: the frame thread only ever takes it for a moment.
    const bool flushed = !flush || FlushLog();
    if (fold) FoldLog();
    lock.lock();
    working_ = false;
    attempted_ = std::max(attempted_, target);
    if (flush) {
      ++flushes_;
      if (flushed)
        flushed_ = std::max(flushed_, target);
      else
        ++failures_;
    }
    if (fold) ++checkpoints_;
    idle_.notify_all();
  }
  lock.unlock();
  sqlite3_close(db_);
  db_ = nullptr;
}

// Every commit written to the log before the flush began is on the disk once it returns (the
// system flushes the file's pages whichever descriptor asks).
bool DiskFlusher::FlushLog() {
  const std::string wal = file_.string() + "-wal";
  const int fd = open(wal.c_str(), O_RDONLY | O_CLOEXEC);
  // No log: the last connection folded it into the file and flushed that itself.
  if (fd < 0) return errno == ENOENT;
  const bool ok = fdatasync(fd) == 0;
  close(fd);
  return ok;
}

// A passive checkpoint never waits for the frame thread's connection, and that connection never
// waits for it; SQLite flushes the log before copying it and the file after.
void DiskFlusher::FoldLog() {
  if (!db_) {
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
      return;
    }
    // The store's own connection is the one that folds the log in on closing.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_wal_autocheckpoint(db_, 0);
  }
  // A connection learns that the file keeps a log only once it has read it.
  sqlite3_exec(db_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace nf

#endif
