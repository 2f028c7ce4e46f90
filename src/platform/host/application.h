// Application services: quit, open an address, frame rate, sleep timeout, platform, language.
// The pause notification is Runtime::SendApplicationPause (runtime.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pw::Application {

enum class Platform { Desktop, Android, IPhone };

// Asks the front end (window or headless runner) to end the game after the current step.
void Quit();
bool QuitRequested();

// Opens an http or https address in the user's browser without a shell and without waiting.
// The address must be a web address: http or https, a host name or IP literal, an optional port
// 1..65535, no user name or password, nothing but printable ASCII (anything else percent-encoded),
// at most 2,048 bytes. Anything else is refused with one log line; returns whether the address
// was handed on.
bool OpenURL(std::string_view url);

constexpr size_t kMaxUrlBytes = 2048;
// Why an address would be refused (empty when it would be opened).
std::string UrlRefusal(std::string_view url);

// Starts a program from an argument vector, never through a shell, without waiting for it;
// returns whether it was started. The real one runs `xdg-open <url>` detached (no zombie left).
// Tests install their own to see the argv. Kept across runtime resets; empty restores the real one.
using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
void SetLauncher(Launcher launcher);
// Addresses handed on to the launcher since the last reset, oldest first.
const std::vector<std::string>& OpenedUrls();

// Frames per second the front end aims for; -1 is the platform's default.
void SetTargetFrameRate(int fps);
int TargetFrameRate();
// Screen dimming: seconds of inactivity, or one of these.
constexpr int kSleepNever = -1;
constexpr int kSleepSystemSetting = -2;
void SetSleepTimeout(int timeout);
int SleepTimeout();

Platform CurrentPlatform();  // Desktop on this build unless a test pretends otherwise
void SetPlatformForTests(Platform p);

// The platform's language value, 0..42 in the order of the game's language table
// (Afrikaans 0 ... Vietnamese 39, Chinese simplified 40, traditional 41, unknown 42).
// Taken from $LC_ALL, else $LC_MESSAGES, else $LANG.
int SystemLanguage();
void SetSystemLanguageForTests(int value);
// The language value of a locale name such as "de_DE.UTF-8", "pt_BR", "zh_TW" or "C".
int LanguageFromLocale(std::string_view locale);
constexpr int kLanguageUnknown = 42;

void Reset();  // back to the defaults of a new run (the launcher stays)
}  // namespace pw::Application
