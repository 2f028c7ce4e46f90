#include "monetisation/ads_notice.h"

#include <atomic>

#include "platform/core/log.h"

namespace ads_notice {
namespace {
// Process-wide on purpose: the runtime's reset between scenes must not make the line come back.
std::atomic<bool> said{false};
std::atomic<bool> muted{false};
}  // namespace

void Say(std::string_view line) {
    if (!muted.load() && !said.exchange(true)) {
        pw::Log::Warning(line);
        return;
    }
    pw::Log::Info(line);
}

void Mute() {
    muted.store(true);
}

}  // namespace ads_notice
