// The one checked reader of the system's little-endian binary files (".objb" meshes and their
// caches, ".ascb" point clouds and theirs, "try1.sav" camera paths, router collections).
//
// A reader walks a block of bytes held in memory (the whole file, read once by ReadWholeFile). Every
// read says whether the bytes were there; a failed read leaves its output untouched and marks the
// reader failed, and every later read fails too, so a loader may read a run of fields and test once.
// Counts read from a file are checked with Fits() before anything is allocated for them, so a file
// never makes a loader allocate more than the file itself could fill.
// Values are stored little-endian whatever the host; the host's order is converted on the way.
// CPU-only: any thread may use its own reader.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Paths.h"  // ReadWholeFile, which the readers start from

namespace oxu {

class BinaryReader {
 public:
  BinaryReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit BinaryReader(const std::vector<std::uint8_t>& bytes) : BinaryReader(bytes.data(), bytes.size()) {}

  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return failed_ ? 0 : size_ - position_; }
  bool AtEnd() const { return Remaining() == 0; }
  bool Failed() const { return failed_; }

  // True when count elements of elementSize bytes each are still left (no overflow for any count).
  bool Fits(std::uint64_t count, std::uint64_t elementSize) const {
    if (elementSize == 0) return true;
    return count <= Remaining() / elementSize;
  }

  // One value of an arithmetic type; false (output untouched) when the bytes are not all there.
  template <typename T>
  bool Read(T& out) {
    static_assert(std::is_arithmetic_v<T>);
    return ReadArray(&out, 1);
  }

  // count consecutive values into out[0 .. count-1].
  template <typename T>
  bool ReadArray(T* out, std::size_t count) {
    static_assert(std::is_arithmetic_v<T>);
    if (!Fits(count, sizeof(T))) {
      failed_ = true;
      return false;
    }
    const std::size_t bytes = count * sizeof(T);
    if (bytes != 0) std::memcpy(out, data_ + position_, bytes);
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
      for (std::size_t i = 0; i < count; ++i) out[i] = SwapBytes(out[i]);
    }
    position_ += bytes;
    return true;
  }

  // A view of the next count values without copying them, for loops that convert as they go;
  // nullptr when they are not all there. The pointer is valid while the bytes live and may be
  // unaligned: read through ReadUnaligned.
  const std::uint8_t* Take(std::uint64_t count, std::uint64_t elementSize) {
    if (!Fits(count, elementSize)) {
      failed_ = true;
      return nullptr;
    }
    const std::uint8_t* at = data_ + position_;
    position_ += static_cast<std::size_t>(count * elementSize);
    return at;
  }

  template <typename T>
  static T ReadUnaligned(const std::uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) value = SwapBytes(value);
    return value;
  }

 private:
  template <typename T>
  static T SwapBytes(T value) {
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

// A file's bytes, mapped read-only into memory for as long as the object lives: the loaders parse
// their files in place, without copying them into a buffer first. Only regular files are mapped.
// Files are replaced by rename (WriteWholeFileAtomically), never truncated in place, so a mapping
// stays whole while another thread or program publishes a new version of the same path.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the file at path (resolved through oxu::ResolvePath). False with the reason in *error
  // ("cannot be opened (No such file or directory)", "is not a regular file", ...).
  bool Open(std::string_view path, std::string* error);
  const std::uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  void Close();
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  void* mapping_ = nullptr;
};

// Appends little-endian values to a byte block, the writing side of BinaryReader.
class BinaryWriter {
 public:
  template <typename T>
  void Write(T value) {
    static_assert(std::is_arithmetic_v<T>);
    WriteArray(&value, 1);
  }
  template <typename T>
  void WriteArray(const T* values, std::size_t count) {
    static_assert(std::is_arithmetic_v<T>);
    const std::size_t at = bytes_.size();
    bytes_.resize(at + count * sizeof(T));
    if (count != 0) std::memcpy(bytes_.data() + at, values, count * sizeof(T));
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
      for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = bytes_.data() + at + i * sizeof(T);
        for (std::size_t b = 0; b < sizeof(T) / 2; ++b) std::swap(p[b], p[sizeof(T) - 1 - b]);
      }
    }
  }
  void Reserve(std::size_t bytes) { bytes_.reserve(bytes); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Writes bytes to path (resolved through oxu::ResolvePath). False with the reason in *error.
bool WriteWholeFile(std::string_view path, const std::vector<std::uint8_t>& bytes, std::string* error);

// Writes bytes under a temporary name beside path and renames it over path, so a reader of path sees
// either the old file or the whole new one, never a part, and concurrent writers of one path each
// publish a whole file. On failure path is left as it was and the temporary file removed. The
// temporary name is path's file name, kAtomicWriteMark and a tag unique to the process and call; a
// run killed while writing leaves such a file behind, never a cut file under path.
constexpr std::string_view kAtomicWriteMark = ".tmp";
bool WriteWholeFileAtomically(std::string_view path, const std::vector<std::uint8_t>& bytes, std::string* error);

// The index of the first value that is not finite (a not-a-number or an infinity) among count
// values, or count when all are finite. The loaders refuse a file that holds such a value: it would
// spread through every box, smoothing and quantization made from it.
std::size_t FirstNonFinite(const float* values, std::size_t count);

// The one line a loader prints for a bad or missing file: "<what>: <file>: <reason>" on standard
// error, in the console's error colour.
void ReportLoadError(std::string_view what, std::string_view file, std::string_view reason);

}  // namespace oxu
