// The window's sound: an SDL audio device fed by the mixer of the scene's sources.
#pragma once

#include <future>
#include <memory>
#include <ostream>
#include <string>

#include "sound/mixer.h"
#include "sound/sound_bank.h"

namespace app {

class SoundDevice {
public:
    ~SoundDevice();

    // Reads the recipes and makes every clip on a thread of its own, so that the rest of the
    // window's start goes on meanwhile; Open takes what it made (without it, Open makes them).
    void Prepare();
    // Reads the recipes and opens the system's audio device, or SDL's dummy driver where there
    // is none (the game then runs silent). A problem is one line on `err`; the game goes on.
    void Open(std::ostream& err);
    // Main thread, once a frame: the mixer takes what the scene plays now.
    void Listen();
    // Stops the device's clock while the window is minimised, and starts it again.
    void Pause(bool paused);
    void Close();

    // How long making the clips took (on Prepare's thread, or in Open).
    double madeInMs() const { return madeInMs_; }
    bool isOpen() const { return device_ != 0; }
    const std::string& driver() const { return driver_; }

private:
    struct Made {
        std::unique_ptr<sound::SoundBank> bank;
        std::string error;  // the recipes could not be read
        double ms = 0;
    };
    static Made Make();

    std::future<Made> making_;
    std::unique_ptr<sound::SoundBank> bank_;
    std::unique_ptr<sound::Mixer> mixer_;
    unsigned device_ = 0;  // SDL_AudioDeviceID
    std::string driver_;
    double madeInMs_ = 0;
};

}  // namespace app
