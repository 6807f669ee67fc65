/*
 * Maps files read-only and writes byte blocks to disk, with failures returned as false plus an
 * optional reason text. Opening releases the earlier mapping, and the descriptor is closed on each
 * path because a mapping outlives it. The atomic write builds on the plain one: it fills a
 * temporary file beside the target, then renames it over the target.
 */
#include "assets/BinaryReader.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Console.h"
#include "platform/Paths.h"

namespace oxu {

MappedFile::~MappedFile() { Close(); }

void MappedFile::Close() {
  // munmap needs the mapped length, so size_ is cleared only afterwards; the null pointer makes a
  // second Close do nothing.
  if (mapping_ != nullptr) ::munmap(mapping_, size_);
  mapping_ = nullptr;
  data_ = nullptr;
  size_ = 0;
}

bool MappedFile::Open(std::string_view path, std::string* error) {
  Close();
  const int fd = ::open(ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = CannotBeOpened(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    if (error) *error = "is not a regular file";
    return false;
  }
  size_ = static_cast<std::size_t>(info.st_size);
  // mmap refuses a length of zero, so an empty file opens successfully with null Data() and Size()
  // 0.
  if (size_ > 0) {
    void* mapping = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (mapping == MAP_FAILED) {
      // close may overwrite errno, so the cause is saved first.
      const int cause = errno;
      ::close(fd);
      size_ = 0;
      if (error) *error = "cannot be mapped (" + ErrorCause(cause) + ")";
      return false;
    }
    mapping_ = mapping;
    data_ = static_cast<const std::uint8_t*>(mapping);
  }
  ::close(fd);
  return true;
}

bool WriteWholeFile(std::string_view path, const std::vector<std::uint8_t>& bytes, std::string* error) {
  std::FILE* file = OpenFile(path, "wb");
  if (file == nullptr) {
    if (error) *error = "cannot be created (" + ErrorCause(errno) + ")";
    return false;
  }
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose flushes buffered bytes, so a full disk may show only here. It stands before ok in the
  // test so that the file is closed even after a short write.
  ok = (std::fclose(file) == 0) && ok;
  if (!ok && error) *error = "write error";
  return ok;
}

bool WriteWholeFileAtomically(std::string_view path, const std::vector<std::uint8_t>& bytes, std::string* error) {
  // Unique per process and per call, so two threads (or two programs) writing one path never share a
  // temporary file.
  static std::atomic<unsigned> counter{0};
  const std::string target = ResolvePath(path);
  // Staying in the target's directory keeps the rename within one file system.
  const std::string temporary = target + std::string(kAtomicWriteMark) + std::to_string(::getpid()) + "_" +
                                std::to_string(counter.fetch_add(1));
  if (!WriteWholeFile(temporary, bytes, error)) {
    std::remove(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    if (error) *error = "cannot be renamed into place (" + ErrorCause(errno) + ")";
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

std::size_t FirstNonFinite(const float* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return i;
  }
  return count;
}

void ReportLoadError(std::string_view what, std::string_view file, std::string_view reason) {
  std::string line;
  line.append(what).append(": ").append(file).append(": ").append(reason);
  WriteConsoleLine(stderr, line);
}

}  // namespace oxu
