// A checked little-endian file writer for the generated assets. Every write goes to one file; the first
// failure is remembered and Close() reports it in one line naming the file. The host is little-endian
// (checked at compile time), so values are written as they lie in memory.
// Any thread may use its own writer.
#pragma once
#include <bit>
#include <cstdio>
#include <string>
#include <vector>

namespace content {

static_assert(std::endian::native == std::endian::little, "the asset formats are little-endian");

class BinaryWriter {
public:
    explicit BinaryWriter(const std::string& path);
    ~BinaryWriter();
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    template <typename T>
    void Write(const T& value) { WriteBytes(&value, sizeof(T)); }
    template <typename T>
    void WriteArray(const T* values, size_t count) { WriteBytes(values, sizeof(T) * count); }
    template <typename T>
    void WriteArray(const std::vector<T>& values) { WriteArray(values.data(), values.size()); }

    // Closes the file; false, after one error line on standard error, when opening or any write failed.
    bool Close();

private:
    void WriteBytes(const void* data, size_t size);

    std::string path_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool closed_ = false;
};

// Writes a whole file at once; false after an error line.
bool WriteFileBytes(const std::string& path, const void* data, size_t size);

}  // namespace content
