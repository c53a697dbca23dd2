/*
 * Stores image targets as a pair of files and reads them back. Writing encodes the whole database
 * into memory twice, as binary records holding everything and as an XML summary, then writes both
 * files. Reading decodes both, requires them to agree target by target, and returns the targets
 * from the binary data; the XML adds the database's name. The binary format has no padding or
 * record offsets, so EncodeTargetData and DecodeTargetData must handle the same fields in the same
 * order. A change to that order needs a new kTargetDataVersion, which both decoders compare
 * exactly.
 */
#include "arsdk/targets/TargetDatabase.h"

#include <pugixml.hpp>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace arsdk {
namespace {

constexpr char kMagic[4] = {'V', 'T', 'D', 'B'};
// The 41 bytes are x, y, the view and the descriptor. The decoder divides the bytes left by this
// to bound a feature count, so it must match what the encoder writes per feature.
constexpr std::size_t kFeatureBytes = 4 + 4 + 1 + 32;
// Limits the decoder applies before it allocates; at 4096 a side a grey copy takes at most 16 MiB.
constexpr std::uint32_t kMaxName = 256;
constexpr std::uint32_t kMaxGreySide = 4096;

// Appends values to a growing buffer. Integers are split by shifts, so the bytes come out the same
// on any processor: 0x01020304 is stored as 04 03 02 01.
class Writer {
public:
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Stores the float's exact bits, so a value reads back unchanged.
    void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    void Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), p, p + n);
    }
    std::vector<std::uint8_t> out;
};

// Reads values in order from bytes it does not own, which must outlive it. at_ never passes the
// end, which keeps Left() from wrapping round. A read that does not fit returns false and leaves
// both the position and the caller's value as they were.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t Left() const { return bytes_.size() - at_; }
    bool U32(std::uint32_t& v) {
        if (Left() < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[at_ + i]) << (8 * i);
        at_ += 4;
        return true;
    }
    bool F32(float& v) {
        std::uint32_t u = 0;
        if (!U32(u)) return false;
        v = std::bit_cast<float>(u);
        return true;
    }
    bool U8(std::uint8_t& v) {
        if (Left() < 1) return false;
        v = bytes_[at_++];
        return true;
    }
    bool Bytes(void* to, std::size_t n) {
        if (Left() < n) return false;
        // An empty span may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (n > 0) std::memcpy(to, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

bool PlainSize(float v) {
    return std::isfinite(v) && v > 0 && v < 1000;
}

// `ok` tells whether the file could be opened. An empty file gives an empty string with ok true,
// and the decoders then refuse it.
std::string ReadFile(const std::filesystem::path& file, bool& ok) {
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Twelve bytes of header, then the targets back to back. The grey bytes carry no count of their
// own: the decoder expects greyWidth * greyHeight of them, so t.grey must have that size. One
// target named "poster" with a 512x256 copy and 1000 features takes 12 + 10 + 8 + 8 + 131072 + 4 +
// 41000 = 172114 bytes.
std::vector<std::uint8_t> EncodeTargetData(const std::vector<ImageTargetData>& targets) {
    Writer w;
    w.Bytes(kMagic, 4);
    w.U32(kTargetDataVersion);
    w.U32(static_cast<std::uint32_t>(targets.size()));
    for (const ImageTargetData& t : targets) {
        w.U32(static_cast<std::uint32_t>(t.name.size()));
        w.Bytes(t.name.data(), t.name.size());
        w.F32(t.width);
        w.F32(t.height);
        w.U32(static_cast<std::uint32_t>(t.greyWidth));
        w.U32(static_cast<std::uint32_t>(t.greyHeight));
        w.Bytes(t.grey.data(), t.grey.size());
        w.U32(static_cast<std::uint32_t>(t.features.size()));
        for (const TargetFeature& f : t.features) {
            w.F32(f.x);
            w.F32(f.y);
            w.Bytes(&f.view, 1);
            w.Bytes(f.descriptor.data(), f.descriptor.size());
        }
    }
    // `out` is a member, not a local variable, so without the move the return would copy it.
    return std::move(w.out);
}

// Stops at the first thing that does not fit and then returns no targets at all. Each count is
// compared with the bytes left before anything is sized by it, so a damaged count cannot ask for
// memory out of proportion to the file.
engine::Result<std::vector<ImageTargetData>> DecodeTargetData(std::span<const std::uint8_t> bytes) {
    using engine::Status;
    Reader r(bytes);
    char magic[4] = {};
    std::uint32_t version = 0, count = 0;
    if (!r.Bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0)
        return Status::Error("not a target data file");
    if (!r.U32(version) || version != kTargetDataVersion)
        return Status::Error("target data version " + std::to_string(version) +
                             " (this program reads " + std::to_string(kTargetDataVersion) + ")");
    // The smallest target: name length, sizes, grey size, feature count.
    constexpr std::size_t kSmallestTarget = 4 * 6;
    // Left() is evaluated after the count has been read. With 2400 bytes left, at most 2400 / 24 =
    // 100 targets are accepted.
    if (!r.U32(count) || count > r.Left() / kSmallestTarget)
        return Status::Error("target count larger than the data");
    std::vector<ImageTargetData> targets(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        ImageTargetData& t = targets[i];
        // Messages number targets from 1.
        const std::string which = "target " + std::to_string(i + 1);
        std::uint32_t nameLength = 0, gw = 0, gh = 0, features = 0;
        if (!r.U32(nameLength) || nameLength == 0 || nameLength > kMaxName || nameLength > r.Left())
            return Status::Error(which + ": bad name length");
        t.name.resize(nameLength);
        r.Bytes(t.name.data(), nameLength);  // the count was checked against the bytes left
        if (!r.F32(t.width) || !r.F32(t.height) || !PlainSize(t.width) || !PlainSize(t.height))
            return Status::Error(which + ": bad printed size");
        // The sides are limited first and multiplied as 64-bit numbers, so the product cannot wrap
        // and slip under the bytes left.
        if (!r.U32(gw) || !r.U32(gh) || gw == 0 || gh == 0 || gw > kMaxGreySide ||
            gh > kMaxGreySide || static_cast<std::uint64_t>(gw) * gh > r.Left())
            return Status::Error(which + ": bad grey picture size");
        t.greyWidth = static_cast<int>(gw);
        t.greyHeight = static_cast<int>(gh);
        t.grey.resize(static_cast<std::size_t>(gw) * gh);
        r.Bytes(t.grey.data(), t.grey.size());  // the count was checked against the bytes left
        if (!r.U32(features) || features > r.Left() / kFeatureBytes)
            return Status::Error(which + ": feature count larger than the data");
        t.features.resize(features);
        for (TargetFeature& f : t.features) {  // the count was checked against the bytes left
            r.F32(f.x);
            r.F32(f.y);
            r.U8(f.view);
            r.Bytes(f.descriptor.data(), f.descriptor.size());
            // Negated so that NaN coordinates fail as well. The range reaches the picture's outer
            // edges, half a pixel beyond the 0 to size - 1 that the builder keeps, so built
            // targets pass.
            if (!(f.x >= -0.5f && f.x <= gw - 0.5f && f.y >= -0.5f && f.y <= gh - 0.5f))
                return Status::Error(which + ": a feature outside the picture");
        }
    }
    // Leftover bytes mean the counts and the contents disagree, so the file is refused even though
    // each target was readable.
    if (r.Left() != 0) return Status::Error("bytes after the last target");
    return targets;
}

std::string EncodeTargetSummary(const TargetDatabase& db) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("TargetDatabase");
    root.append_attribute("name") = db.name.c_str();
    root.append_attribute("version") = kTargetDataVersion;
    for (const ImageTargetData& t : db.targets) {
        pugi::xml_node n = root.append_child("ImageTarget");
        n.append_attribute("name") = t.name.c_str();
        // The shortest text that reads back as the same float.
        char size[64];
        // The first number may use 30 of the 64 characters, which leaves room for the space, the
        // second number and the terminator. The result looks like "0.42 0.315".
        char* end = std::to_chars(size, size + 30, t.width).ptr;
        *end++ = ' ';
        *std::to_chars(end, size + sizeof size - 1, t.height).ptr = '\0';
        n.append_attribute("size") = size;
        n.append_attribute("features") = static_cast<unsigned>(t.features.size());
        n.append_attribute("grey") =
            (std::to_string(t.greyWidth) + "x" + std::to_string(t.greyHeight)).c_str();
    }
    std::ostringstream out;
    doc.save(out, "  ");
    return out.str();
}

engine::Result<std::pair<std::string, std::vector<TargetSummary>>> DecodeTargetSummary(
    std::string_view xml) {
    using engine::Status;
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) return Status::Error("not an XML document");
    const pugi::xml_node root = doc.child("TargetDatabase");
    if (!root) return Status::Error("no <TargetDatabase> element");
    // A missing version attribute reads as 0 and is refused here too.
    if (root.attribute("version").as_uint() != kTargetDataVersion)
        return Status::Error("target database version " +
                             std::string(root.attribute("version").value()));
    std::vector<TargetSummary> targets;
    for (const pugi::xml_node n : root.children("ImageTarget")) {
        TargetSummary t;
        t.name = n.attribute("name").value();
        // A missing attribute reads as an empty string; the extraction then fails and is caught by
        // the combined check below.
        std::istringstream size(n.attribute("size").value());
        size >> t.width >> t.height;
        const std::string features = n.attribute("features").value();
        const std::string grey = n.attribute("grey").value();
        char x = 0;
        std::istringstream greyIn(grey);
        // "512x384" is read as the number 512, the character x and the number 384.
        greyIn >> t.greyWidth >> x >> t.greyHeight;
        if (t.name.empty() || size.fail() || !PlainSize(t.width) || !PlainSize(t.height) ||
            features.empty() || features.find_first_not_of("0123456789") != std::string::npos ||
            features.size() > 9 || greyIn.fail() || x != 'x')
            return Status::Error(
                "target " + std::to_string(targets.size() + 1) +
                ": needs a name, size=\"W H\" in metres, features=\"N\" and grey=\"WxH\"");
        // Cannot throw: the check above allowed digits only and at most nine of them, and
        // 999999999 fits in 32 bits.
        t.features = static_cast<std::uint32_t>(std::stoul(features));
        targets.push_back(std::move(t));
    }
    return std::pair{std::string(root.attribute("name").value()), std::move(targets)};
}

// The name becomes part of a path, so separators, "." and ".." are refused to keep both files
// directly inside `dir`. The .dat is written first; if the .xml then fails, the new .dat is
// already in place.
engine::Status WriteTargetDatabase(const TargetDatabase& db, const std::filesystem::path& dir) {
    if (db.name.empty() || db.name.find_first_of("/\\") != std::string::npos || db.name == "." ||
        db.name == "..")
        return engine::Status::Error("a database name is a plain file name (got \"" + db.name +
                                     "\")");
    // The error code keeps create_directories from throwing and is not looked at: if the directory
    // is missing after this, opening the file fails and is reported.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::vector<std::uint8_t> data = EncodeTargetData(db.targets);
    const std::string xml = EncodeTargetSummary(db);
    for (const auto& [ext, bytes, size] :
         {std::tuple{".dat", reinterpret_cast<const char*>(data.data()), data.size()},
          std::tuple{".xml", xml.data(), xml.size()}}) {
        const std::filesystem::path file = dir / (db.name + ext);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes, static_cast<std::streamsize>(size));
        // Closing flushes what is still buffered, so the stream is tested afterwards; a full disk
        // may show up only here.
        out.close();
        if (!out) return engine::Status::Error("cannot write " + file.string());
    }
    return {};
}

engine::Result<TargetDatabase> ReadTargetDatabase(const std::filesystem::path& file) {
    using engine::Status;
    // The extension is replaced whichever it was, so either file leads to both. A name with a dot
    // needs its extension: "set.v2" alone would look for set.xml and set.dat.
    std::filesystem::path xmlFile = file, datFile = file;
    xmlFile.replace_extension(".xml");
    datFile.replace_extension(".dat");
    bool ok = false;
    const std::string xml = ReadFile(xmlFile, ok);
    if (!ok) return Status::Error("no target database file " + xmlFile.string());
    const std::string dat = ReadFile(datFile, ok);
    if (!ok) return Status::Error("no target database file " + datFile.string());
    auto summary = DecodeTargetSummary(xml);
    if (!summary) return Status::Error(xmlFile.string() + ": " + summary.error());
    auto data =
        DecodeTargetData(std::span(reinterpret_cast<const std::uint8_t*>(dat.data()), dat.size()));
    if (!data) return Status::Error(datFile.string() + ": " + data.error());
    const auto& listed = summary->second;
    // Comparing the counts first lets the loop below index both lists with i.
    if (listed.size() != data->size())
        return Status::Error(xmlFile.string() + " lists " + std::to_string(listed.size()) +
                             " targets, " + datFile.string() + " holds " +
                             std::to_string(data->size()));
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const ImageTargetData& t = (*data)[i];
        const TargetSummary& s = listed[i];
        // Sizes may differ by a millionth, under half a micrometre on 0.42 m; names, feature
        // counts and grey sizes must match exactly. Both decoders have already refused sizes that
        // are zero, negative or NaN.
        if (s.name != t.name || s.features != t.features.size() || s.greyWidth != t.greyWidth ||
            s.greyHeight != t.greyHeight || std::abs(s.width - t.width) > 1e-6f * t.width ||
            std::abs(s.height - t.height) > 1e-6f * t.height)
            return Status::Error(xmlFile.string() + " and " + datFile.string() +
                                 " differ on target " + std::to_string(i + 1) + " (" + s.name +
                                 ")");
    }
    // A summary without a database name takes the file's, without directory and extension.
    return TargetDatabase{summary->first.empty() ? file.stem().string() : summary->first,
                          std::move(data).value()};
}

}  // namespace arsdk
