/*
 * Wraps a stdio stream behind a failure flag that is never cleared. A failed open, write or close
 * sets it, and later writes then return at once. Close does its work on the first call only, so
 * the destructor can run it again after an explicit Close without a second fclose.
 */
#include "content/BinaryWriter.h"

#include <cerrno>
#include <cstring>

#include "platform/Paths.h"

namespace content {

BinaryWriter::BinaryWriter(const std::string& path) : path_(path) {
    file_ = oxu::OpenFile(path, "wb");
    if (!file_) {
        std::fprintf(stderr, "oxu_content: cannot create \"%s\": %s\n", path.c_str(), std::strerror(errno));
        failed_ = true;
    }
}

BinaryWriter::~BinaryWriter() { Close(); }

void BinaryWriter::WriteBytes(const void* data, size_t size) {
    if (failed_ || !file_ || size == 0) return;
    if (std::fwrite(data, 1, size, file_) != size) {
        std::fprintf(stderr, "oxu_content: write to \"%s\" failed: %s\n", path_.c_str(), std::strerror(errno));
        failed_ = true;
    }
}

bool BinaryWriter::Close() {
    if (closed_) return !failed_;
    closed_ = true;
    // fclose flushes the buffered bytes, so a full disk may first show here after every fwrite
    // succeeded.
    if (file_ && std::fclose(file_) != 0 && !failed_) {
        std::fprintf(stderr, "oxu_content: closing \"%s\" failed: %s\n", path_.c_str(), std::strerror(errno));
        failed_ = true;
    }
    file_ = nullptr;
    return !failed_;
}

bool WriteFileBytes(const std::string& path, const void* data, size_t size) {
    BinaryWriter writer(path);
    writer.WriteArray(static_cast<const char*>(data), size);
    return writer.Close();
}

}  // namespace content
