// Data: class-wide settings accessors and constants shared by the menus (Brindlecove.Foundation).
#pragma once

#include <string_view>

#include "platform/host/application.h"

namespace Brindlecove::Foundation {

class Data {
public:
    // Volume properties, read with 1.0 when absent (get: `VolumeEffect()`, set: `VolumeEffect(v)`).
    static float VolumeEffect();
    static void VolumeEffect(float value);
    static float VolumeMusic();
    static void VolumeMusic(float value);

    // The language code of a platform language value 0..42 (Afrikaans 0 ... Vietnamese 39,
    // Chinese simplified 40, traditional 41, unknown 42). Several codes are not ISO 639-1 ("us",
    // "by", "iw", "in", "jp", "kr", "sh", "un") and both Chinese variants give "US"; they are kept
    // as they are because stored and reported data already use them. Any other value gives "US".
    static std::string_view LanguageCodeFor(int value);
    // The code of the device's language.
    static std::string_view GetSystemLanguageLetter() {
        return LanguageCodeFor(pw::Application::SystemLanguage());
    }

    static constexpr std::string_view version = "1.0.0";
    static constexpr std::string_view path_sound = "Sounds/";  // folder prefix of sound resources
    static constexpr std::string_view scene_splash = "0_Splash";
    static constexpr std::string_view scene_title = "1_Title";
    static constexpr std::string_view scene_home = "2_Home";
    static constexpr std::string_view scene_play = "3_Play";
    static constexpr std::string_view scene_result = "4_Result";

    // Store and social pages; nothing reads them yet, and the addresses are filled in for release.
    static constexpr std::string_view link_social = "";
    static constexpr std::string_view link_store_game = "";
    static constexpr std::string_view link_store_maker = "";
};

}  // namespace Brindlecove::Foundation
