/*
 * Decodes input through a window of buffered bytes: data_[pos_, end_) is unread and base_ is the
 * input offset of data_[0]. Fixed-size reads call Need, which turns to Refill when the window runs
 * short, while strings that the inline fast path cannot serve go through ReadStringSlow. Input in
 * memory fills the window from the start; for a file the window slides forward. Open Scope objects
 * supply the place names that Fail puts in its text.
 */
#include "src/catalogue/BinaryReader.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vireo {
namespace {

constexpr std::size_t kFileBufferBytes = 256 * 1024;
constexpr int kMaxLengthBytes = 5;

const char* KindName(ReadError kind) {
    switch (kind) {
        case ReadError::EndOfStream:
            return "end of stream";
        case ReadError::Format:
            return "format error";
        case ReadError::Io:
            return "read error";
        case ReadError::None:
            break;
    }
    return "error";
}

}  // namespace

// base_ stays 0 and end_ equals size_, so the whole input counts as buffered and Refill can only
// report its end.
BinaryReader::BinaryReader(std::span<const std::uint8_t> bytes)
    : data_(bytes.data()), end_(bytes.size()), size_(bytes.size()) {}

engine::Result<std::unique_ptr<BinaryReader>> BinaryReader::Open(
    const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rbe");
    if (!f) {
        return engine::Status::Error("cannot open \"" + file.string() +
                                     "\": " + std::strerror(errno));
    }
    struct stat st {};
    // Later length and count checks rely on the size taken here, so a directory or pipe is
    // refused.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return engine::Status::Error("\"" + file.string() + "\" is not a readable file");
    }
    std::setvbuf(f, nullptr, _IONBF, 0);  // the reader buffers
    std::unique_ptr<BinaryReader> reader(new BinaryReader());
    reader->file_ = f;
    reader->size_ = static_cast<std::uint64_t>(st.st_size);
    // The extra byte gives even an empty file a buffer with storage; a 10-byte file gets 11 bytes.
    // The buffer must not be resized once data_ points into it.
    reader->buffer_.resize(
        static_cast<std::size_t>(std::min<std::uint64_t>(kFileBufferBytes, reader->size_ + 1)));
    reader->data_ = reader->buffer_.data();
    return reader;
}

BinaryReader::~BinaryReader() {
    if (file_) std::fclose(file_);
}

std::string BinaryReader::Place() const {
    std::string place;
    for (const Level& l : scopes_) {
        place += l.what;
        place += ' ';
        place += std::to_string(l.index);
        place += ", ";
    }
    return place;
}

void BinaryReader::Fail(ReadError kind, const char* field, const std::string& reason) {
    // Later failures follow from the first, so its text stays, built while the scopes around it
    // are still open.
    if (error_ != ReadError::None) return;
    error_ = kind;
    errorText_ = std::string(KindName(kind)) + " at byte " + std::to_string(Position()) + " (" +
                 Place() + "field " + field + "): " + reason;
}

bool BinaryReader::Refill(std::size_t n, const char* field) {
    if (file_ && n <= buffer_.size()) {
        // Keep the unread tail, then read as much as fits.
        const std::size_t tail = end_ - pos_;
        std::memmove(buffer_.data(), buffer_.data() + pos_, tail);
        // The tail keeps its input offset: with pos_ 100 and end_ 102, two bytes move to 0 and
        // base_ grows by 100, so Position() is unchanged.
        base_ += pos_;
        pos_ = 0;
        end_ = tail;
        const std::uint64_t left = size_ - (base_ + end_);
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - end_, left));
        const std::size_t got = want ? std::fread(buffer_.data() + end_, 1, want, file_) : 0;
        end_ += got;
        if (got < want && std::ferror(file_)) {
            Fail(ReadError::Io, field, std::strerror(errno));
            return false;
        }
        if (got < want) size_ = base_ + end_;  // the file shrank while being read
        if (end_ - pos_ >= n) return true;
    }
    Fail(ReadError::EndOfStream, field,
         "needs " + std::to_string(n) + " bytes, " + std::to_string(end_ - pos_) + " remain");
    return false;
}

// Each byte holds seven bits, lowest group first, and its top bit says that more follow: AC 02
// gives 0x2c + (2 << 7) = 300. The fifth byte supplies bits 28 to 30, so it may be at most 7. pos_
// moves only past accepted bytes, so a format error points at the offending one.
std::uint32_t BinaryReader::ReadLength(const char* field) {
    std::uint32_t value = 0;
    for (int i = 0; i < kMaxLengthBytes; ++i) {
        if (!Need(1, field)) return 0;
        const std::uint8_t b = data_[pos_];
        if (i == kMaxLengthBytes - 1) {
            if (b & 0x80) {
                Fail(ReadError::Format, field, "string length takes more than 5 bytes");
                return 0;
            }
            if (b > 0x07) {  // bit 31 or beyond: a negative int32
                Fail(ReadError::Format, field, "string length is negative");
                return 0;
            }
        }
        ++pos_;
        value |= static_cast<std::uint32_t>(b & 0x7f) << (7 * i);
        if (!(b & 0x80)) break;
    }
    return value;
}

void BinaryReader::ReadStringSlow(std::string& out, const char* field) {
    out.clear();
    const std::uint32_t length = ReadLength(field);
    if (error_ != ReadError::None || length == 0) return;
    // In memory, what remains is what is buffered, so a length that passes here is served by the
    // next branch; fread is reached only with a file.
    if (length > Remaining()) {
        Fail(ReadError::EndOfStream, field,
             "string of " + std::to_string(length) + " bytes, " + std::to_string(Remaining()) +
                 " remain");
        return;
    }
    if (end_ - pos_ >= length) {
        Store(out, data_ + pos_, length);
        pos_ += length;
        return;
    }
    // Longer than what is buffered (file mode): take the buffered part, read the rest
    // straight into the string. The length fits in the file, so this allocation is bounded
    // by the file's size.
    out.resize(length);
    std::size_t have = end_ - pos_;
    std::memcpy(out.data(), data_ + pos_, have);
    // Emptying the window moves base_ to the end of the buffered part; adding what fread delivers
    // keeps Position() exact, even after a short read.
    base_ += end_;
    pos_ = end_ = 0;
    const std::size_t got = std::fread(out.data() + have, 1, length - have, file_);
    base_ += got;
    if (got < length - have) {
        out.clear();
        if (std::ferror(file_))
            Fail(ReadError::Io, field, std::strerror(errno));
        else
            Fail(ReadError::EndOfStream, field, "the file ended inside a string");
    }
}

std::string BinaryReader::ReadString(const char* field) {
    std::string s;
    ReadString(s, field);
    return s;
}

std::int32_t BinaryReader::ReadCount(const char* field, std::uint64_t minRecordBytes) {
    const std::int32_t count = ReadInt32(field);
    if (error_ != ReadError::None) return 0;
    if (count < 0) {
        pos_ -= 4;  // point the error at the count itself
        Fail(ReadError::Format, field, "count " + std::to_string(count) + " is negative");
        pos_ += 4;
        return 0;
    }
    // The product is taken in 64 bits, so a large count does not wrap. With 40-byte records, a
    // count of 100 needs 4000 bytes and is refused when 500 remain.
    if (static_cast<std::uint64_t>(count) * minRecordBytes > Remaining()) {
        // The four bytes just read are still in the buffer, so stepping back is possible. It
        // raises Remaining() by 4, which the message subtracts again.
        pos_ -= 4;
        Fail(ReadError::Format, field,
             "count " + std::to_string(count) + " needs at least " +
                 std::to_string(static_cast<std::uint64_t>(count) * minRecordBytes) + " bytes, " +
                 std::to_string(Remaining() - 4) + " remain");
        pos_ += 4;
        return 0;
    }
    return count;
}

// Only the pointer to the text is kept, so it must outlive the scope. Scopes must end in reverse
// order of creation, because the destructor removes the newest level.
BinaryReader::Scope::Scope(BinaryReader& reader, const char* what, std::int64_t index)
    : reader_(reader) {
    reader_.scopes_.push_back({what, index});
}

BinaryReader::Scope::~Scope() {
    reader_.scopes_.pop_back();
}

}  // namespace vireo
