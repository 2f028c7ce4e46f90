/*
 * Reads the stored rim index at each enable, so a rim chosen in the meantime shows up the next
 * time the wheel is switched on.
 */
#include "workshop/selected_rim_apply.h"

#include <string>

#include "platform/core/log.h"
#include "platform/host/settings.h"
#include "state/keys.h"

void selected_rim_apply::Fields(pw::FieldVisitor& v) {
    v("all_rim_obj", all_rim_obj);
}

void selected_rim_apply::OnEnable() {
    const int32_t r = pw::Settings::GetInt(keys::CURRENT_WHEEL_RIM);
    // Checked before anything is hidden, so a bad index leaves the models as they were. With 5
    // models, -1 and 5 are both refused.
    if (r < 0 || static_cast<size_t>(r) >= all_rim_obj.size()) {
        pw::Log::Warning(Describe() + ": no rim model for rim " + std::to_string(r) + " (have " +
                         std::to_string(all_rim_obj.size()) + ")");
        return;
    }
    for (auto& rim : all_rim_obj)
        if (rim) rim->SetActive(false);
    if (auto& chosen = all_rim_obj[static_cast<size_t>(r)]) chosen->SetActive(true);
}
