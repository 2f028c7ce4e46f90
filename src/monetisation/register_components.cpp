/*
 * Registers the five monetisation behaviours with the component registry, then binds ad operations
 * by name for buttons. The bindings reach only ADS_Manager and Mediation_ADS_Manager; the other
 * three classes are registered without any button method.
 */
#include "monetisation/register_components.h"

#include "monetisation/ADS_Manager.h"
#include "monetisation/Analytics_Init.h"
#include "monetisation/Mediation_ADS_Manager.h"
#include "monetisation/Social_init_SDK.h"
#include "monetisation/analytics_lvl_data_sent_manager.h"
#include "platform/core/component_registry.h"
#include "platform/services/ui.h"

void RegisterMonetisationComponents() {
    pw::ComponentRegistry::Register<ADS_Manager>();
    pw::ComponentRegistry::Register<Mediation_ADS_Manager>();
    pw::ComponentRegistry::Register<Analytics_Init>();
    pw::ComponentRegistry::Register<Social_init_SDK>();
    pw::ComponentRegistry::Register<Analytics_LVL_Data_sent_Manager>();

    // Each string repeats the method's spelling but is separate from it: renaming the method in
    // C++ leaves the string unchanged, and whatever binds by that name depends on it.
    pw::ButtonMethods::Register<ADS_Manager>("Show_Banner_ADS", &ADS_Manager::Show_Banner_ADS);
    pw::ButtonMethods::Register<ADS_Manager>("HideBanner_ADS", &ADS_Manager::HideBanner_ADS);
    pw::ButtonMethods::Register<ADS_Manager>("ShowInterstitial", &ADS_Manager::ShowInterstitial);
    pw::ButtonMethods::Register<ADS_Manager>("ShowRewardedVideo", &ADS_Manager::ShowRewardedVideo);
    pw::ButtonMethods::Register<Mediation_ADS_Manager>("ToggleBannerVisibility",
                                                       &Mediation_ADS_Manager::ToggleBannerVisibility);
}
