#include "util/Utils.h"

#include "platform/Log.h"

namespace Quenby {

void Utils::DebugLog(std::string_view msg) { Platform::Log::Line(msg); }

}  // namespace Quenby
