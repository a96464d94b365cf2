#pragma once

#include <stdexcept>
#include <string>

namespace QuenbyServer {

// A write the store could not make for want of room on its disk (or past the size a file may
// have): nothing of it was kept, and it may succeed once there is room again. The message names
// the store's file.
class StoreFull : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace QuenbyServer
