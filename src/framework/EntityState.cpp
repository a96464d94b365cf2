#include "framework/EntityState.h"

#include <ostream>

namespace Quenby {

QUENBY_DEFINE_ENUM_TEXT(EntityState, QUENBY_ENTITY_STATES)
QUENBY_DEFINE_ENUM_TEXT(FSMstate, QUENBY_FSM_STATES)

}  // namespace Quenby
