// Application services: quit, open an address, frame rate, sleep timeout, platform, language.
#pragma once

#include <string>
#include <string_view>

namespace pw::Application {

enum class Platform { Desktop, Android, IPhone };

void Quit();
bool QuitRequested();

// Opens an http or https address in the user's browser without a shell and without waiting.
// Anything else (other schemes, a leading dash, control characters, over 2,048 bytes) is refused
// with one log line; returns whether the address was handed on.
bool OpenURL(std::string_view url);

void SetTargetFrameRate(int fps);
int TargetFrameRate();
constexpr int kSleepNever = -1;
void SetSleepTimeout(int timeout);
int SleepTimeout();

Platform CurrentPlatform();
void SetPlatformForTests(Platform p);

// The platform's language value, 0..42 in the order of the game's language table
// (Afrikaans 0 ... Vietnamese 39, Chinese simplified 40, traditional 41, unknown 42).
int SystemLanguage();
void SetSystemLanguageForTests(int value);

void Reset();  // back to the defaults of a new run
}  // namespace pw::Application
