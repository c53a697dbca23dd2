#pragma once
// An item's contact data and links; each is empty when absent. The declaration order is the
// manifest order.
//
//   vireo::Social s;
//   s.LinkedIn = "https://linkedin.example/acme";
//   s.HasSocialInfo();                                  // true
//   for (const auto& f : vireo::Social::Fields()) use(f.name, s.*f.member);
#include <array>
#include <string>

namespace vireo {

class BinaryReader;
class BinaryWriter;

struct Social {
    std::string phoneNumber;
    std::string googleMaps;
    std::string mail;
    std::string WebSite;
    std::string TripAdvisorLink;
    std::string InstagramLink;
    std::string FacebookLink;
    std::string TheForkLink;
    std::string TwitterLink;
    std::string Spotify;
    std::string Pinterest;
    std::string Youtube;
    std::string LinkedIn;

    static constexpr std::size_t kFieldCount = 13;
    struct Field {
        const char* name;
        std::string Social::*member;
    };
    // The thirteen fields with their names, in manifest order.
    static const std::array<Field, kFieldCount>& Fields();

    // True when at least one of the thirteen strings is non-empty.
    bool HasSocialInfo() const;
    void Serialize(BinaryWriter& writer) const;
    void Deserialize(BinaryReader& reader);

    bool operator==(const Social&) const = default;
};

}  // namespace vireo
