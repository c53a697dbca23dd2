/*
 * Drives the emptiness test, the writing and the reading of an item's contact data from one table
 * of member pointers. Since writer and reader walk the same table, their orders cannot drift
 * apart.
 */
#include "src/catalogue/Social.h"

#include "src/catalogue/BinaryReader.h"
#include "src/catalogue/BinaryWriter.h"

namespace vireo {

const std::array<Social::Field, Social::kFieldCount>& Social::Fields() {
    // The row order is the stored order. If kFieldCount grew without a new row here, the last
    // entry would hold a null name and a null member pointer.
    static const std::array<Field, kFieldCount> fields{{
        {"phoneNumber", &Social::phoneNumber},
        {"googleMaps", &Social::googleMaps},
        {"mail", &Social::mail},
        {"WebSite", &Social::WebSite},
        {"TripAdvisorLink", &Social::TripAdvisorLink},
        {"InstagramLink", &Social::InstagramLink},
        {"FacebookLink", &Social::FacebookLink},
        {"TheForkLink", &Social::TheForkLink},
        {"TwitterLink", &Social::TwitterLink},
        {"Spotify", &Social::Spotify},
        {"Pinterest", &Social::Pinterest},
        {"Youtube", &Social::Youtube},
        {"LinkedIn", &Social::LinkedIn},
    }};
    return fields;
}

bool Social::HasSocialInfo() const {
    for (const Field& f : Fields())
        if (!(this->*f.member).empty()) return true;
    return false;
}

void Social::Serialize(BinaryWriter& writer) const {
    // Empty strings are written too, as no count or tag tells the reader which fields follow.
    for (const Field& f : Fields()) writer.WriteString(this->*f.member);
}

void Social::Deserialize(BinaryReader& reader) {
    for (const Field& f : Fields()) reader.ReadString(this->*f.member, f.name);
}

}  // namespace vireo
