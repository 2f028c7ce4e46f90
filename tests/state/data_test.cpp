/*
 * Checks the volumes that Data keeps in the settings, its table from language numbers to codes,
 * and its constant texts. Calling a volume with an argument writes it and calling it without one
 * reads it; a raw read of the setting also pins a key. The language table is tried directly and
 * then through the system language.
 */
#include "state/data.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/host/application.h"
#include "platform/host/settings.h"
#include "support/settings_fixture.h"

namespace {

using Brindlecove::Foundation::Data;

class DataTest : public pwtest::SettingsTest {};

TEST_F(DataTest, VolumesReadOneWhenAbsent) {
    EXPECT_EQ(Data::VolumeEffect(), 1.0f);
    EXPECT_EQ(Data::VolumeMusic(), 1.0f);
    Data::VolumeEffect(0.25f);
    // Zero is a stored value and must read back as 0, not as the 1 given for an absent key.
    Data::VolumeMusic(0.0f);
    EXPECT_EQ(pw::Settings::GetFloat("VolumeEffect"), 0.25f);
    EXPECT_EQ(Data::VolumeMusic(), 0.0f);
}

TEST_F(DataTest, EveryLanguageValueHasItsCodeAndAnythingElseIsUS) {
    // The index is the language value. Case matters: 10 gives "us", while 40, 41 and values
    // outside 0 to 42 give "US".
    const char* codes[43] = {"af", "ar", "eu", "by", "bg", "ca", "zh", "cs", "da", "nl", "us",
                             "et", "fo", "fi", "fr", "de", "el", "iw", "hu", "is", "in", "it",
                             "jp", "kr", "lv", "lt", "no", "pl", "pt", "ro", "ru", "sh", "sk",
                             "sl", "es", "sv", "th", "tr", "uk", "vi", "US", "US", "un"};
    for (int v = 0; v < 43; ++v) EXPECT_EQ(Data::LanguageCodeFor(v), codes[v]) << v;
    for (int v : {-1, 43, 44, 1000, INT_MIN, INT_MAX}) EXPECT_EQ(Data::LanguageCodeFor(v), "US") << v;
}

TEST_F(DataTest, TheSystemLanguageGoesThroughTheTable) {
    const struct {
        int value;
        const char* code;
    } cases[] = {{22, "jp"}, {10, "us"}, {41, "US"}, {42, "un"}, {43, "US"}, {-5, "US"}};
    for (const auto& c : cases) {
        pw::Application::SetSystemLanguageForTests(c.value);
        EXPECT_EQ(Data::GetSystemLanguageLetter(), c.code) << c.value;
    }
}

TEST_F(DataTest, ConstantsKeepTheirTexts) {
    EXPECT_EQ(Data::version, "1.0.0");
    EXPECT_EQ(Data::path_sound, "Sounds/");
    EXPECT_EQ(Data::scene_splash, "0_Splash");
    EXPECT_EQ(Data::scene_title, "1_Title");
    EXPECT_EQ(Data::scene_home, "2_Home");
    EXPECT_EQ(Data::scene_play, "3_Play");
    EXPECT_EQ(Data::scene_result, "4_Result");
}

}  // namespace
