#include "presentation/CustomDefineTester.h"

#include "util/Utils.h"

namespace Quenby {

void CustomDefineTester::Start() { Utils::DebugLog("Google VR"); }

}  // namespace Quenby
