#pragma once
// Writes the manifest's primitive encodings, the exact mirror of BinaryReader: little-endian
// int32, int64 and double, one-byte bools (0 or 1) and strings with a 7-bit length prefix.
// Output goes to a byte vector or, through a bounded buffer, to an open file; the first
// failure sticks and Ok() reports it.
//
//   std::vector<std::uint8_t> bytes;
//   vireo::BinaryWriter w(bytes);
//   w.WriteInt32(1);
//   w.WriteString("A");                 // 01 41
//   if (engine::Status s = w.Flush(); !s) Log::Error("{0}", s.error());
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Status.h"

namespace vireo {

class BinaryWriter {
public:
    // Appends to `out`, which must outlive the writer.
    explicit BinaryWriter(std::vector<std::uint8_t>& out);
    // Writes to `file` (not owned, not closed).
    explicit BinaryWriter(std::FILE* file);
    ~BinaryWriter();
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    void WriteInt32(std::int32_t value);
    void WriteInt64(std::int64_t value);
    void WriteDouble(double value);
    void WriteBoolean(bool value);
    // A record count as an int32; more than 2^31 - 1 cannot be encoded: the writer fails.
    void WriteCount(std::size_t count);
    // A string longer than 2^31 - 1 bytes cannot be encoded: the writer fails.
    void WriteString(std::string_view value);

    // Sends buffered bytes to the file; the first failure once anything failed.
    engine::Status Flush();
    bool Ok() const { return errorText_.empty(); }
    const std::string& ErrorText() const { return errorText_; }
    void Fail(std::string reason);
    std::uint64_t BytesWritten() const { return written_; }

private:
    void Put(const void* bytes, std::size_t n);

    std::vector<std::uint8_t>* out_ = nullptr;
    std::FILE* file_ = nullptr;
    std::vector<std::uint8_t> buffer_;  // file mode
    std::uint64_t written_ = 0;
    std::string errorText_;
};

}  // namespace vireo
