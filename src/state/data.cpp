/*
 * Passes the two volume settings through to the platform's store without limiting their range, and
 * turns a platform language value into a language code by table lookup.
 */
#include "state/data.h"

#include <array>

#include "platform/host/settings.h"
#include "state/keys.h"

namespace Brindlecove::Foundation {
namespace {

// Indexed by the platform's language value.
constexpr std::array<std::string_view, 43> kLanguageCodes = {
    "af", "ar", "eu", "by", "bg", "ca", "zh", "cs", "da", "nl",  //  0..9
    "us", "et", "fo", "fi", "fr", "de", "el", "iw", "hu", "is",  // 10..19
    "in", "it", "jp", "kr", "lv", "lt", "no", "pl", "pt", "ro",  // 20..29
    "ru", "sh", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi",  // 30..39
    "US", "US", "un",                                            // 40..42
};
constexpr std::string_view kOtherLanguage = "US";

}  // namespace

float Data::VolumeEffect() {
    return pw::Settings::GetFloat(keys::VolumeEffect, 1.0f);
}
void Data::VolumeEffect(float value) {
    pw::Settings::SetFloat(keys::VolumeEffect, value);
}
float Data::VolumeMusic() {
    return pw::Settings::GetFloat(keys::VolumeMusic, 1.0f);
}
void Data::VolumeMusic(float value) {
    pw::Settings::SetFloat(keys::VolumeMusic, value);
}

// The sign is tested before the cast to size_t, since a negative value would turn into a huge
// index. 23 gives "kr", while -1 and 43 are outside the table and give "US".
std::string_view Data::LanguageCodeFor(int value) {
    if (value < 0 || value >= static_cast<int>(kLanguageCodes.size())) return kOtherLanguage;
    return kLanguageCodes[static_cast<size_t>(value)];
}

}  // namespace Brindlecove::Foundation
