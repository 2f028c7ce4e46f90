#include "monetisation/Analytics_Init.h"

#include "platform/host/application.h"

void Analytics_Init::OnStart() {
    if (pw::Application::CurrentPlatform() == pw::Application::Platform::IPhone) {
        pw::AnalyticsSdk::RequestTrackingAuthorization(*this);
    } else {
        pw::AnalyticsSdk::Initialize();
    }
}

// The answer does not change what is started: only that it waits for the player.
void Analytics_Init::TrackingListenerNotDetermined() {
    pw::AnalyticsSdk::Initialize();
}
void Analytics_Init::TrackingListenerRestricted() {
    pw::AnalyticsSdk::Initialize();
}
void Analytics_Init::TrackingListenerDenied() {
    pw::AnalyticsSdk::Initialize();
}
void Analytics_Init::TrackingListenerAuthorized() {
    pw::AnalyticsSdk::Initialize();
}
