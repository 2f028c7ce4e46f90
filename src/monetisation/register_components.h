#pragma once

// Makes the ad, analytics and SDK start-up components known to scene files, and the ad
// operations bindable to buttons.
void RegisterMonetisationComponents();
