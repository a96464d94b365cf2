#include "util/Utils.h"

namespace Quenby {

float Utils::RemapRotation(float angle) {
    if (angle > 180) return angle - 360;
    if (angle < -180) return angle + 360;
    return angle;
}

}  // namespace Quenby
