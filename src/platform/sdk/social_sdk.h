// Stand-in for the social SDK: start-up and app activations.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/component.h"
#include "platform/sdk/sdk.h"

namespace pw::SocialSdk {

// Starts the SDK; `onInitComplete` runs when the initialisation has finished (succeeded or not),
// in the name of `owner` (skipped once `owner` is destroyed; null: no owner).
void Init(Component* owner, std::function<void()> onInitComplete);
bool IsInitialized();
void ActivateApp();

// Script. Defaults: initialisation finishes 300 ms after Init and succeeds.
void SetInitDelay(int64_t milliseconds);
void SetInitSucceeds(bool succeeds);

int InitCount();
int ActivateAppCount();
void Reset();

}  // namespace pw::SocialSdk
