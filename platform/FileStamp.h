// What a loader remembers of a file it could not use, so that it names the file once.
//
// A loader that reads the same file again and again (a recording played in a loop, a collection read
// on every frame) would otherwise name a bad file on every read. FailedFileMemo reads a file that
// failed again only once it has changed: created, removed, replaced (a new file renamed into place)
// or rewritten, as its FileStamp tells. So each bad file gets one line, and a file mended while the
// program runs is used from its next read on.
//
// CPU-only: any thread may stamp files; a memo belongs to one thread at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace oxu {

// A file as it stands: whether something exists at the path, which file it is (device and inode),
// its size and its last write time (nanoseconds). Two stamps of one path are equal while the file
// has not been created, removed, replaced or written in between.
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t writtenSeconds = 0;
  std::int64_t writtenNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;

  // The stamp of path (resolved through ResolvePath) now; a folder has one too.
  static FileStamp Of(std::string_view path);
};

// One file read again and again, remembered as it stood when its last read failed.
class FailedFileMemo {
 public:
  // Runs read, which names its own failure and returns whether it succeeded, unless the file at
  // path failed the last time and has not changed since; then nothing is read or printed. True when
  // read ran and succeeded.
  bool Read(std::string_view path, const std::function<bool()>& read);
  // True when the last Read ran read and it failed (its caller may add a line of its own then);
  // false when it succeeded or was skipped.
  bool FailedNow() const { return failedNow_; }

 private:
  bool failed_ = false;
  bool failedNow_ = false;
  FileStamp failedAs_;
};

// Files that are read whole every time but named only once: a file that still gives what it can
// (a picture decoded with damage) is read again and again, and its line is held back until the file
// has changed. One FailedFileMemo per path. Any thread; calls are serialised by one lock.
class FilesNamedOnce {
 public:
  // Runs name (which prints the file's one line) unless the file at path was named before and has
  // not changed since. True when name ran.
  bool Name(std::string_view path, const std::function<void()>& name);

 private:
  std::mutex lock_;
  std::map<std::string, FailedFileMemo, std::less<>> memos_;
};

}  // namespace oxu
