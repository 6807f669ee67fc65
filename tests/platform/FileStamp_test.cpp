// A loader's memory of a bad file: skipped while it stands as it failed, read again after any change
// (created, written, replaced by a rename, removed, its write time moved), and a good file is read
// every time.
#include "platform/FileStamp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(FileStamp, TellsAFileApartFromTheSameFileChanged) {
  oxu::test::TempDir dir;
  const std::string path = dir.Write("a.bin", "1234");
  const oxu::FileStamp first = oxu::FileStamp::Of(path);
  EXPECT_TRUE(first.exists);
  EXPECT_EQ(first.size, 4u);
  EXPECT_EQ(oxu::FileStamp::Of(path), first) << "nothing happened in between";
  EXPECT_FALSE(oxu::FileStamp::Of(dir.File("none")).exists);
  EXPECT_EQ(oxu::FileStamp::Of(dir.File("none")), oxu::FileStamp::Of(dir.File("other")));
  EXPECT_TRUE(oxu::FileStamp::Of(dir.Path().string()).exists) << "a folder has a stamp";
}

// Each change made to a file whose read failed: the next Read reads it again.
TEST(FailedFileMemo, ReadsABadFileAgainOnlyOnceItHasChanged) {
  oxu::test::TempDir dir;
  const std::string path = dir.File("frame.bin");
  const std::string spare = dir.File("spare.bin");
  const struct {
    const char* change;
    std::function<void()> make;
  } changes[] = {
      {"created", [&] { Write(path, "bad"); }},
      {"written longer", [&] { Write(path, "still bad"); }},
      {"replaced by a rename, same size", [&] {
         Write(spare, "still bad");
         fs::rename(spare, path);
       }},
      {"its write time moved", [&] { fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5)); }},
      {"removed", [&] { fs::remove(path); }},
  };
  oxu::FailedFileMemo memo;
  int reads = 0;
  const auto failing = [&] {
    ++reads;
    return false;
  };
  EXPECT_FALSE(memo.Read(path, failing));
  EXPECT_TRUE(memo.FailedNow());
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    for (int again = 0; again < 3; ++again) {
      const int before = reads;
      EXPECT_FALSE(memo.Read(path, failing));
      EXPECT_EQ(reads, before) << "read again while unchanged";
      EXPECT_FALSE(memo.FailedNow()) << "a skipped read did not fail now";
    }
    c.make();
    const int before = reads;
    EXPECT_FALSE(memo.Read(path, failing));
    EXPECT_EQ(reads, before + 1);
    EXPECT_TRUE(memo.FailedNow());
  }
}

TEST(FailedFileMemo, AGoodFileIsReadEveryTimeAndAMendedOneFromItsNextRead) {
  oxu::test::TempDir dir;
  const std::string path = dir.Write("frame.bin", "bad");
  oxu::FailedFileMemo memo;
  bool good = false;
  int reads = 0;
  const auto read = [&] {
    ++reads;
    return good;
  };
  EXPECT_FALSE(memo.Read(path, read));
  good = true;
  EXPECT_FALSE(memo.Read(path, read)) << "unchanged: not read";
  Write(path, "good!");
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(memo.Read(path, read));
    EXPECT_FALSE(memo.FailedNow());
  }
  EXPECT_EQ(reads, 4);
  // Good files are not remembered: one that turns bad without changing (a read that fails for
  // another reason) is read, and so named, once more, then left alone.
  good = false;
  EXPECT_FALSE(memo.Read(path, read));
  EXPECT_TRUE(memo.FailedNow());
  EXPECT_FALSE(memo.Read(path, read));
  EXPECT_EQ(reads, 5);
}

// Files named once while they are read on: each path on its own, again once it has changed, from
// several threads at once without a name lost or doubled.
TEST(FilesNamedOnce, NamesEachFileOnceAndAgainOnlyOnceItHasChanged) {
  oxu::test::TempDir dir;
  const std::string a = dir.Write("a.jpg", "cut"), b = dir.Write("b.jpg", "cut");
  oxu::FilesNamedOnce named;
  std::vector<std::string> lines;
  const auto name = [&](const std::string& path) { return named.Name(path, [&] { lines.push_back(path); }); };
  EXPECT_TRUE(name(a));
  EXPECT_TRUE(name(b));
  for (int k = 0; k < 100; ++k) {
    EXPECT_FALSE(name(a));
    EXPECT_FALSE(name(b));
  }
  Write(a, "cut again");
  EXPECT_TRUE(name(a));
  EXPECT_FALSE(name(a));
  EXPECT_FALSE(name(b));
  EXPECT_EQ(lines, (std::vector<std::string>{a, b, a}));

  const std::string c = dir.Write("c.jpg", "cut");
  std::atomic<int> times{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int k = 0; k < 200; ++k) named.Name(c, [&] { ++times; });
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(times, 1);
}

}  // namespace
