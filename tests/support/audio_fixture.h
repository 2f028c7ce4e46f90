// A sound board with a source per event, the switches with their toggle pictures, and the
// haptics component: the least a sound or haptics case needs.
#pragma once

#include <string>

#include "audio/Sound_Manager.h"
#include "audio/Sound_Music_Vibrate_Manager.h"
#include "platform/services/haptics.h"
#include "support/runtime_fixture.h"

namespace pwtest {

class AudioTest : public RuntimeTest {
protected:
    // Makes a source named `name` playing a clip of the same name, under `parent`.
    static pw::AudioSource* Source(pw::SceneObject* parent, const std::string& name);
    // The sound board with every source set (clips named after the fields).
    Sound_Manager* MakeBoard();
    Sound_Music_Vibrate_Manager* MakeSwitches();
    pw::HapticController* MakeHaptics();
};

}  // namespace pwtest
