#include "app/window/sound_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include <chrono>

#include "platform/core/log.h"

// ALSA's library prints its own "ALSA lib ... error" lines on stderr whenever SDL asks it for a
// device that is not there (every start on a machine without a sound card). Its error handler is
// set to one that says nothing; the library is the one SDL opens itself a moment later.
extern "C" {
static void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
}

namespace app {

namespace {

void QuietAlsaErrors() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) return;
    if (auto* set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&IgnoreAlsaError);
}

// One line for the player; what the sound system said goes to the log.
void NoSound(std::ostream& err, const char* what) {
    pw::Log::Info(std::string("no sound: ") + what + " (" + SDL_GetError() + ")");
    err << "pumpworks: playing without sound: no audio device\n";
}

void Feed(void* userdata, Uint8* stream, int bytes) {
    auto* mixer = static_cast<sound::Mixer*>(userdata);
    mixer->Render(reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / sizeof(float));
}

}  // namespace

SoundDevice::~SoundDevice() {
    Close();
    if (making_.valid()) making_.wait();
}

SoundDevice::Made SoundDevice::Make() {
    const auto begun = std::chrono::steady_clock::now();
    Made made;
    auto recipes = sound::LoadRecipes(sound::RecipesPath(), made.error);
    if (!recipes) return made;
    made.bank = std::make_unique<sound::SoundBank>(std::move(*recipes), 48000);
    made.bank->MakeAll();
    made.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
    return made;
}

void SoundDevice::Prepare() {
    if (!making_.valid()) making_ = std::async(std::launch::async, &SoundDevice::Make);
}

void SoundDevice::Open(std::ostream& err) {
    Made made = making_.valid() ? making_.get() : Make();
    madeInMs_ = made.ms;
    if (!made.bank) {
        err << "pumpworks: " << made.error << "; playing without sound\n";
        return;
    }
    bank_ = std::move(made.bank);
    mixer_ = std::make_unique<sound::Mixer>(*bank_);
    QuietAlsaErrors();
    bool dummy = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        // No sound system at all: the dummy driver keeps the same path running, silently.
        pw::Log::Info(std::string("no sound system (") + SDL_GetError() +
                      "); the silent driver plays instead");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        dummy = true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            NoSound(err, "no audio driver at all");
            return;
        }
    }
    SDL_AudioSpec want{};
    want.freq = bank_->sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;  // about 21 ms: late enough never to starve, soon enough for a click
    want.callback = Feed;
    want.userdata = mixer_.get();
    SDL_AudioSpec got{};
    // No changes allowed: SDL converts to whatever the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device_ == 0) {
        NoSound(err, "the audio device would not open");
        return;
    }
    if (dummy) NoSound(err, "only the silent driver");
    if (const char* d = SDL_GetCurrentAudioDriver()) driver_ = d;
    SDL_PauseAudioDevice(device_, 0);
}

void SoundDevice::Listen() {
    if (mixer_ && device_) mixer_->Listen();
}

void SoundDevice::Pause(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SoundDevice::Close() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    mixer_.reset();
    bank_.reset();
}

}  // namespace app
