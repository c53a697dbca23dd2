/*
 * Encodes values into bytes that all pass through Put, which appends them to the caller's vector
 * or collects them for the file. In file mode Flush must be called before the file is closed,
 * since the destructor does not write what is still buffered. Flush hands the bytes to the stdio
 * stream; fflush or fclose remains with the file's owner.
 */
#include "src/catalogue/BinaryWriter.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

namespace vireo {
namespace {

constexpr std::size_t kFileBufferBytes = 256 * 1024;

}  // namespace

BinaryWriter::BinaryWriter(std::vector<std::uint8_t>& out) : out_(&out) {}

BinaryWriter::BinaryWriter(std::FILE* file) : file_(file) {
    buffer_.reserve(kFileBufferBytes);
}

BinaryWriter::~BinaryWriter() = default;

// Ok() tests whether the text is empty, so a reason must not be.
void BinaryWriter::Fail(std::string reason) {
    if (errorText_.empty()) errorText_ = std::move(reason);
}

void BinaryWriter::Put(const void* bytes, std::size_t n) {
    if (!Ok()) return;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    written_ += n;
    if (out_) {
        out_->insert(out_->end(), p, p + n);
        return;
    }
    // Draining first keeps the output in order: a block of 256 KiB or more then goes straight to
    // the file with nothing buffered ahead of it.
    if (buffer_.size() + n > kFileBufferBytes && !Flush()) return;
    if (n >= kFileBufferBytes) {
        if (std::fwrite(p, 1, n, file_) != n)
            Fail(std::string("write failed: ") + std::strerror(errno));
        return;
    }
    buffer_.insert(buffer_.end(), p, p + n);
}

engine::Status BinaryWriter::Flush() {
    if (!Ok()) return engine::Status::Error(errorText_);
    if (file_ && !buffer_.empty()) {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
            Fail(std::string("write failed: ") + std::strerror(errno));
            return engine::Status::Error(errorText_);
        }
        buffer_.clear();
    }
    return {};
}

void BinaryWriter::WriteInt32(std::int32_t value) {
    static_assert(std::endian::native == std::endian::little, "little-endian host expected");
    Put(&value, sizeof value);
}

void BinaryWriter::WriteInt64(std::int64_t value) {
    Put(&value, sizeof value);
}

void BinaryWriter::WriteDouble(double value) {
    Put(&value, sizeof value);
}

void BinaryWriter::WriteBoolean(bool value) {
    const std::uint8_t b = value ? 1 : 0;
    Put(&b, 1);
}

void BinaryWriter::WriteCount(std::size_t count) {
    // Past this limit the cast would wrap, for instance 2^31 to a negative count, which the reader
    // refuses.
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        Fail("count " + std::to_string(count) + " is too large");
        return;
    }
    WriteInt32(static_cast<std::int32_t>(count));
}

void BinaryWriter::WriteString(std::string_view value) {
    if (value.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        Fail("string of " + std::to_string(value.size()) + " bytes is too long");
        return;
    }
    std::uint8_t prefix[5];
    std::size_t n = 0;
    auto length = static_cast<std::uint32_t>(value.size());
    // Low seven bits go first: 300 becomes AC 02. The body runs at least once, so an empty string
    // still writes one zero byte.
    do {
        std::uint8_t b = length & 0x7f;
        length >>= 7;
        if (length) b |= 0x80;
        prefix[n++] = b;
    } while (length);
    Put(prefix, n);
    Put(value.data(), value.size());
}

}  // namespace vireo
