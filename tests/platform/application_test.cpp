#include "platform/host/application.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/runtime_fixture.h"

namespace {

namespace App = pw::Application;

// Keeps an environment variable for the length of a test.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class ApplicationTest : public pwtest::RuntimeTest {
protected:
    void SetUp() override {
        pwtest::RuntimeTest::SetUp();
        App::SetLauncher([this](const std::vector<std::string>& argv) {
            launches.push_back(argv);
            return launcherWorks;
        });
    }
    void TearDown() override {
        App::SetLauncher(nullptr);
        pwtest::RuntimeTest::TearDown();
    }
    std::vector<std::vector<std::string>> launches;
    bool launcherWorks = true;
};

TEST_F(ApplicationTest, OpenUrlHandsOnlyWebAddressesToTheLauncherAsOneArgument) {
    const std::string longest = "https://example.com/" + std::string(App::kMaxUrlBytes - 20, 'a');
    const std::string tooLong = longest + "a";
    const struct {
        std::string url;
        bool opened;
    } cases[] = {
        // Web addresses.
        {"https://example.com/privacy", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/Terms", true},
        {"https://example.com/a;$(touch%20x)'y'", true},  // odd, but harmless without a shell
        {longest, true},
        {"https://play.example.com:8443/store?id=com.example.game&hl=en#top", true},
        {"http://192.168.0.1/", true},
        {"http://[2001:db8::1]:8080/x", true},
        {"https://example.com./", true},
        {"https://xn--bcher-kva.example/caf%C3%A9", true},
        {"https://example.com:65535", true},
        {"https://example.com?q", true},
        // Not web addresses, or not ones a player should be sent to.
        {tooLong, false},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JaVaScRiPt:alert(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"ftp://example.com", false},
        {"mailto:someone@example.com", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"--help", false},
        {"-https://example.com", false},
        {" https://example.com", false},
        {"https:example.com", false},
        {"https:/example.com", false},
        {"https//example.com", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"https://?", false},
        {"https://#", false},
        {"https://:443", false},
        {"https://:443/", false},
        {"http://@evil.com", false},
        {"https://user@example.com", false},
        {"https://user:pass@example.com/", false},
        {"https://example.com@evil.com", false},
        {"https://example.com:80@evil.com", false},
        {"https://example.com:", false},
        {"https://example.com:/x", false},
        {"https://example.com:0", false},
        {"https://example.com:65536", false},
        {"https://example.com:99999", false},
        {"https://example.com:080", false},
        {"https://example.com:-1", false},
        {"https://example.com:8o", false},
        {"https://example.com:443:443", false},
        {"https://example.com/\n--new-window", false},
        {"https://example.com/\tx", false},
        {"https://example.com/\r\nSet-Cookie:x", false},
        {std::string("https://example.com/\0x", 21), false},
        {"https://example.com/\x7f", false},
        {"https://example.com/a b", false},
        {"https://exa mple.com", false},
        {"https://example.com/\xc3\xa9", false},  // UTF-8, not percent-encoded
        {"https://example.com/\xff\xfe", false},  // not UTF-8 at all
        {"https://ex\xc3\xa4mple.com/", false},   // a name outside ASCII
        {"https://example.com/%", false},
        {"https://example.com/%4", false},
        {"https://example.com/%zz", false},
        {"https://example.com/a#b#c", false},
        {"https://example.com/<script>", false},
        {"https://example.com/\"onmouseover=x", false},
        {"https://example.com/`id`", false},
        {"https://example.com/{x}", false},
        {"https://example.com/a|b", false},
        {"https://example.com\\@evil.com", false},
        {"https://example.com/^", false},
        {"https://-example.com", false},
        {"https://example-.com", false},
        {"https://exa_mple.com", false},
        {"https://example..com", false},
        {"https://.example.com", false},
        {"https://example.com..", false},
        {"https://" + std::string(64, 'a') + ".com", false},
        {"https://" + std::string(250, 'a') + ".com", false},
        {"https://999.1.1.1", false},
        {"https://1.2.3", false},
        {"https://1.2.3.4.5", false},
        {"https://010.0.0.1", false},
        {"https://0x7f.0.0.1", false},  // ends in a number, yet is no IPv4 address
        {"https://[::1", false},
        {"https://[not-an-ip]/", false},
        {"https://[fe80::1%25eth0]/", false},
        {"https://[]", false},
        {"https://%65xample.com", false},
        {"https://example.com%2F@evil.com", false},
    };
    for (const auto& c : cases) {
        launches.clear();
        pw::Log::ClearCaptured();
        pw::Log::StartCapture();
        EXPECT_EQ(App::OpenURL(c.url), c.opened) << c.url.substr(0, 60);
        if (c.opened) {
            ASSERT_EQ(launches.size(), 1u);
            EXPECT_EQ(launches[0], (std::vector<std::string>{"xdg-open", c.url}));
            EXPECT_TRUE(pw::Log::Captured().empty());
        } else {
            EXPECT_TRUE(launches.empty()) << c.url.substr(0, 60);
            EXPECT_EQ(pw::Log::Captured().size(), 1u) << c.url.substr(0, 60);
        }
    }
    size_t expectedOpened = 0;
    for (const auto& c : cases) expectedOpened += c.opened ? 1 : 0;
    EXPECT_EQ(App::OpenedUrls().size(), expectedOpened);
}

TEST_F(ApplicationTest, ALauncherThatFailsIsReportedAsNotOpened) {
    launcherWorks = false;
    EXPECT_FALSE(App::OpenURL("https://example.com"));
    EXPECT_TRUE(App::OpenedUrls().empty());
}

// The real launcher against a stand-in `xdg-open` on PATH that writes down its arguments (it
// forks: a native test).
class ApplicationNativeTest : public ApplicationTest {};
TEST_F(ApplicationNativeTest, TheRealLauncherPassesTheAddressUntouchedAndLeavesNoChildBehind) {
    App::SetLauncher(nullptr);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pw_launch_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path out = dir / "args.txt";
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << out.string() << ".tmp\"\n/bin/mv \""
               << out.string() << ".tmp\" \"" << out.string() << "\"\n";
    }
    ::chmod((dir / "xdg-open").c_str(), 0755);
    EnvGuard path("PATH");
    ::setenv("PATH", dir.c_str(), 1);

    const std::string url = "https://example.com/?q=';$(touch%20" + (dir / "pwned").string() + ");x'y&z=(1)";
    ASSERT_TRUE(App::OpenURL(url));

    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "1|" + url);
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    // The intermediate child was reaped inside OpenURL; the program itself was never our child.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    std::filesystem::remove_all(dir);

    ::setenv("PATH", "/nonexistent", 1);
    EXPECT_FALSE(App::OpenURL("https://example.com"));
}

TEST_F(ApplicationTest, DisplayRequestsPlatformAndQuitGoBackToDefaultsOnReset) {
    EXPECT_EQ(App::TargetFrameRate(), -1);
    EXPECT_EQ(App::SleepTimeout(), App::kSleepSystemSetting);
    EXPECT_EQ(App::CurrentPlatform(), App::Platform::Desktop);
    EXPECT_FALSE(App::QuitRequested());

    App::SetTargetFrameRate(60);
    App::SetSleepTimeout(App::kSleepNever);
    App::SetPlatformForTests(App::Platform::IPhone);
    App::Quit();
    EXPECT_EQ(App::TargetFrameRate(), 60);
    EXPECT_EQ(App::SleepTimeout(), App::kSleepNever);
    EXPECT_EQ(App::CurrentPlatform(), App::Platform::IPhone);
    EXPECT_TRUE(App::QuitRequested());

    pw::Runtime::Get().Reset();
    EXPECT_EQ(App::TargetFrameRate(), -1);
    EXPECT_EQ(App::CurrentPlatform(), App::Platform::Desktop);
    EXPECT_FALSE(App::QuitRequested());
}

TEST_F(ApplicationTest, LocalesMapOntoTheLanguageTable) {
    const struct {
        const char* locale;
        int value;
    } cases[] = {
        {"af_ZA.UTF-8", 0},  {"be_BY", 3},        {"zh", 6},       {"en_US.UTF-8", 10},
        {"EN_gb", 10},       {"de_DE@euro", 15},  {"he_IL", 17},   {"iw_IL", 17},
        {"id_ID", 20},       {"ja_JP", 22},       {"ko_KR", 23},   {"nb_NO", 26},
        {"pt_BR", 28},       {"sr_RS@latin", 31}, {"uk_UA", 38},   {"vi_VN", 39},
        {"zh_CN.UTF-8", 40}, {"zh_SG", 40},       {"zh_TW", 41},   {"zh_HK", 41},
        {"C", 42},           {"POSIX", 42},       {"C.UTF-8", 42}, {"", 42},
        {"xx_YY", 42},
    };
    for (const auto& c : cases) EXPECT_EQ(App::LanguageFromLocale(c.locale), c.value) << c.locale;
}

TEST_F(ApplicationTest, SystemLanguageReadsTheEnvironmentUnlessATestSetsIt) {
    EnvGuard all("LC_ALL"), messages("LC_MESSAGES"), lang("LANG");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    ::setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(App::SystemLanguage(), 14);
    ::unsetenv("LC_ALL");
    EXPECT_EQ(App::SystemLanguage(), 15);
    ::unsetenv("LANG");
    EXPECT_EQ(App::SystemLanguage(), App::kLanguageUnknown);

    App::SetSystemLanguageForTests(22);
    EXPECT_EQ(App::SystemLanguage(), 22);
    pw::Runtime::Get().Reset();
    EXPECT_EQ(App::SystemLanguage(), App::kLanguageUnknown);
}

}  // namespace
