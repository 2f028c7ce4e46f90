/*
 * Simulates an analytics service in memory: it counts start-ups and answers the tracking question
 * through a listener after a delay. The scripted answer and delay are read at the moment of the
 * request, so later changes affect only later requests. Initialisation takes effect at once and
 * raises no event.
 */
#include "platform/sdk/analytics_sdk.h"

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace pw::AnalyticsSdk {
namespace {
void After(int64_t milliseconds, std::function<void()> run) {
    detail::ScheduleSdkDelivery(detail::SdkSource::Analytics, milliseconds, std::move(run));
}
constexpr int64_t kDefaultAnswerDelayMs = 300;
struct State {
    TrackingAnswer answer = TrackingAnswer::Authorized;
    int64_t answerDelayMs = kDefaultAnswerDelayMs;
    int requests = 0;
    int initialisations = 0;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

// The listener may also be a Component, which the cast finds out at run time. The Ref then tells
// at delivery whether it still exists; any other listener is held by plain pointer and must
// outlive the delay.
void RequestTrackingAuthorization(TrackingAuthorizationListener& listener) {
    ++S().requests;
    auto* component = dynamic_cast<Component*>(&listener);
    Ref<Component> owner(component);
    TrackingAuthorizationListener* target = &listener;
    const TrackingAnswer answer = S().answer;
    // hadOwner is needed because owner is null both for a destroyed component and for a listener
    // that never was one.
    After(S().answerDelayMs, [owner, hadOwner = component != nullptr, target, answer] {
        // Starts with the Authorized name, so that case has nothing to set below.
        const char* name = "TrackingListenerAuthorized";
        switch (answer) {
            case TrackingAnswer::NotDetermined:
                name = "TrackingListenerNotDetermined";
                break;
            case TrackingAnswer::Restricted:
                name = "TrackingListenerRestricted";
                break;
            case TrackingAnswer::Denied:
                name = "TrackingListenerDenied";
                break;
            case TrackingAnswer::Authorized:
                break;
        }
        detail::RunSdkHandler(owner.Get(), hadOwner, name, [target, answer] {
            switch (answer) {
                case TrackingAnswer::NotDetermined:
                    target->TrackingListenerNotDetermined();
                    break;
                case TrackingAnswer::Restricted:
                    target->TrackingListenerRestricted();
                    break;
                case TrackingAnswer::Denied:
                    target->TrackingListenerDenied();
                    break;
                case TrackingAnswer::Authorized:
                    target->TrackingListenerAuthorized();
                    break;
            }
        });
    });
}

void Initialize() {
    ++S().initialisations;
}
bool IsInitialized() {
    return S().initialisations > 0;
}
void SetTrackingAnswer(TrackingAnswer answer) {
    S().answer = answer;
}
void SetAnswerDelay(int64_t milliseconds) {
    S().answerDelayMs = detail::NonNegativeMs(milliseconds);
}
int TrackingRequestCount() {
    return S().requests;
}
int InitializeCount() {
    return S().initialisations;
}
// Drops pending answers first, so none reaches a listener after the reset.
void Reset() {
    detail::DropSdkDeliveries(detail::SdkSource::Analytics);
    S() = State{};
}

}  // namespace pw::AnalyticsSdk
