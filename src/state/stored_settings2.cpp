/*
 * Both calls go straight to the platform's integer settings; this class keeps no copy itself.
 */
#include "state/stored_settings2.h"

#include "platform/host/settings.h"

namespace Tarnwick {

bool StoredSettings2::GetBool(std::string_view key) {
    return pw::Settings::GetInt(key, 0) == 1;
}

void StoredSettings2::SetBool(std::string_view key, bool value) {
    pw::Settings::SetInt(key, value ? 1 : 0);
}

}  // namespace Tarnwick
