// Stand-in for the analytics SDK: start-up and the app-tracking question.
#pragma once

#include <cstdint>

#include "platform/sdk/sdk.h"

namespace pw::AnalyticsSdk {

// The answers to the app-tracking question (iOS). The SDK calls exactly one of them.
class TrackingAuthorizationListener {
public:
    virtual ~TrackingAuthorizationListener() = default;
    virtual void TrackingListenerNotDetermined() = 0;
    virtual void TrackingListenerRestricted() = 0;
    virtual void TrackingListenerDenied() = 0;
    virtual void TrackingListenerAuthorized() = 0;
};
enum class TrackingAnswer { NotDetermined, Restricted, Denied, Authorized };

// Asks the player; the answer arrives later on `listener`. A listener that is a component is
// skipped if it is destroyed before the answer.
void RequestTrackingAuthorization(TrackingAuthorizationListener& listener);
void Initialize();
bool IsInitialized();

// Script. Defaults: the answer is Authorized, 300 ms after the request.
void SetTrackingAnswer(TrackingAnswer answer);
void SetAnswerDelay(int64_t milliseconds);

int TrackingRequestCount();
int InitializeCount();
void Reset();

}  // namespace pw::AnalyticsSdk
