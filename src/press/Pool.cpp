#include "press/Pool.h"

namespace Tarnwick {

void Pool::Fields(pw::FieldVisitor& v) {
    v("objectTemplate", objectTemplate);
    v("poolSize", poolSize, pw::Range(0, 100000).Copying("objectTemplate"));  // copies made at creation
}

}  // namespace Tarnwick
