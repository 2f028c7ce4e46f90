#include "press/Pool.h"

namespace Tarnwick {

void Pool::Fields(pw::FieldVisitor& v) {
    v("objectTemplate", objectTemplate);
    v("poolSize", poolSize);
}

}  // namespace Tarnwick
