/*
 * Creates a uniquely named directory for one test and deletes it with its contents on destruction.
 * File and Write build paths inside it.
 */
#include "tests/support/TempDir.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace oxu::test {

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id separates tests running side by side, the counter separates directories
    // within one process.
    auto candidate = base / ("oxu_test_" + std::to_string(getpid()) + "_" +
                             std::to_string(counter.fetch_add(1)));
    std::error_code ec;
    // Returns false when the name is already taken, so a leftover directory is never adopted and
    // the next number is tried.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no temporary directory could be created under " + base.string());
}

TempDir::~TempDir() {
  std::error_code ec;
  // Restores the owner's access in case a test removed it. Errors go into ec because a destructor
  // must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(std::string_view name) const { return (path_ / name).string(); }

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = File(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write test file " + path);
  return path;
}

}  // namespace oxu::test
