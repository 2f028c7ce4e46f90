// Engine-internal: the use of an absent handle unwinds to the hook that the runtime called and
// ends only that call. Game code never throws or catches this itself.
#pragma once

#include <string>

namespace pw::detail {
struct AbsentReferenceError {
    std::string field;
};
}  // namespace pw::detail
