#pragma once
// Reads the manifest's primitive encodings: little-endian int32, int64 and double, one-byte
// bools and strings with a 7-bit length prefix (at most 5 bytes). The reader never trusts a
// count: ReadCount refuses a negative count, or one whose records cannot fit in the bytes
// that remain, before anything is allocated. The first failure sticks: every later read
// returns zero or empty and leaves the position alone, so a caller checks Ok() once at the
// end.
//
//   auto opened = vireo::BinaryReader::Open("manifest.bin");   // or BinaryReader(bytes)
//   if (!opened) return opened.status();
//   std::unique_ptr<vireo::BinaryReader> reader = std::move(opened).value();
//   vireo::BinaryReader::Scope scope(*reader, "category", 0);  // names the place
//   std::string name = reader->ReadString("name");
//   std::int32_t n = reader->ReadCount("itemCount", 40);
//   if (!reader->Ok()) Log::Error("{0}", reader->ErrorText());
//   // "format error at byte 5 (category 0, field itemCount): count -1 is negative"
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Status.h"

namespace vireo {

enum class ReadError { None = 0, EndOfStream = 1, Format = 2, Io = 3 };

class BinaryReader {
public:
    // Reads from bytes in memory; they must outlive the reader.
    explicit BinaryReader(std::span<const std::uint8_t> bytes);
    // Reads a file in chunks (a bounded buffer, whatever the file's size); an error when the
    // file cannot be opened.
    static engine::Result<std::unique_ptr<BinaryReader>> Open(const std::filesystem::path& file);
    ~BinaryReader();
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    std::int32_t ReadInt32(const char* field) { return ReadFixed<std::int32_t>(field); }
    std::int64_t ReadInt64(const char* field) { return ReadFixed<std::int64_t>(field); }
    double ReadDouble(const char* field) { return ReadFixed<double>(field); }
    // One byte; any non-zero byte reads as true.
    bool ReadBoolean(const char* field) { return ReadFixed<std::uint8_t>(field) != 0; }
    // The bytes as they are (no UTF-8 check), assigned to `out`.
    void ReadString(std::string& out, const char* field) {
        // Most strings are short and wholly buffered: one length byte, then the bytes.
        if (error_ == ReadError::None && end_ - pos_ >= 1 && data_[pos_] < 0x80 &&
            end_ - pos_ - 1 >= data_[pos_]) {
            const std::size_t length = data_[pos_];
            Store(out, data_ + pos_ + 1, length);
            pos_ += 1 + length;
            return;
        }
        ReadStringSlow(out, field);
    }
    std::string ReadString(const char* field);
    // An int32 count of records that take at least `minRecordBytes` each. A negative count
    // or one that cannot fit in the remaining bytes is a format error; returns 0 then.
    std::int32_t ReadCount(const char* field, std::uint64_t minRecordBytes);

    bool Ok() const { return error_ == ReadError::None; }
    ReadError Error() const { return error_; }
    // "<kind> at byte <offset> (<place>, field <field>): <reason>", empty while Ok().
    const std::string& ErrorText() const { return errorText_; }
    // Marks the reader failed at the current position (the first failure wins).
    void Fail(ReadError kind, const char* field, const std::string& reason);

    std::uint64_t Position() const { return base_ + pos_; }
    std::uint64_t Remaining() const { return size_ - Position(); }

    // Names the record being read in error texts while it lives ("category 2, item 5").
    class Scope {
    public:
        Scope(BinaryReader& reader, const char* what, std::int64_t index);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        BinaryReader& reader_;
    };

private:
    BinaryReader() = default;
    template <class T>
    T ReadFixed(const char* field) {
        static_assert(std::endian::native == std::endian::little, "little-endian host expected");
        T value{};
        if (!Need(sizeof(T), field)) return value;
        std::memcpy(&value, data_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return value;
    }
    void ReadStringSlow(std::string& out, const char* field);
    // Puts the bytes in `out` with one copy: into its own storage when that is large enough,
    // else into a string built at exactly their size (assign would grow it geometrically).
    static void Store(std::string& out, const std::uint8_t* bytes, std::size_t length) {
        const char* chars = reinterpret_cast<const char*>(bytes);
        if (length <= out.capacity())
            out.assign(chars, length);
        else
            out = std::string(chars, length);
    }
    // Makes at least n (≤ the buffer's capacity) bytes available at pos_; false (and an
    // end-of-stream or read error) when the input ends first.
    bool Need(std::size_t n, const char* field) {
        if (error_ != ReadError::None) return false;
        return end_ - pos_ >= n || Refill(n, field);
    }
    bool Refill(std::size_t n, const char* field);
    std::uint32_t ReadLength(const char* field);
    std::string Place() const;

    const std::uint8_t* data_ = nullptr;  // buffered bytes: [pos_, end_) are unread
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t base_ = 0;  // input offset of data_[0]
    std::uint64_t size_ = 0;  // input size
    std::FILE* file_ = nullptr;
    std::vector<std::uint8_t> buffer_;  // file mode only
    ReadError error_ = ReadError::None;
    std::string errorText_;
    struct Level {
        const char* what;
        std::int64_t index;
    };
    std::vector<Level> scopes_;
};

}  // namespace vireo
