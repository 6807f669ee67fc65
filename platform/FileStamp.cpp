#include "platform/FileStamp.h"

#include <string>

#include <sys/stat.h>

#include "platform/Paths.h"

namespace oxu {

FileStamp FileStamp::Of(std::string_view path) {
  FileStamp stamp;
  struct stat info {};
  if (::stat(ResolvePath(path).c_str(), &info) != 0) return stamp;
  stamp.exists = true;
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  stamp.writtenSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  stamp.writtenNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  return stamp;
}

bool FailedFileMemo::Read(std::string_view path, const std::function<bool()>& read) {
  failedNow_ = false;
  // Stamped before the read: a file that changes while it is read is read again next time.
  const FileStamp now = FileStamp::Of(path);
  if (failed_ && now == failedAs_) return false;
  const bool ok = read();
  failed_ = failedNow_ = !ok;
  failedAs_ = now;
  return ok;
}

bool FilesNamedOnce::Name(std::string_view path, const std::function<void()>& name) {
  const std::lock_guard<std::mutex> hold(lock_);
  auto found = memos_.find(path);
  if (found == memos_.end()) found = memos_.emplace(std::string(path), FailedFileMemo()).first;
  bool named = false;
  // The memo's read is the naming: it "fails" each time it runs, so it runs again only once the file
  // has changed.
  found->second.Read(path, [&] {
    name();
    named = true;
    return false;
  });
  return named;
}

}  // namespace oxu
