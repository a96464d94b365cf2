#include "framework/EntityMessage.h"

#include <ostream>

namespace Quenby {

QUENBY_DEFINE_ENUM_TEXT(EntityMessage, QUENBY_ENTITY_MESSAGES)

}  // namespace Quenby
