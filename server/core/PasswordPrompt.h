#pragma once

#include <string>

namespace QuenbyServer {

// Reads a new password twice from standard input: on a terminal with a prompt (on standard error)
// and without echo, otherwise two lines. Throws when the two differ, the password is empty or the
// input ends first.
class PasswordPrompt {
public:
    static std::string ReadNew();
};

}  // namespace QuenbyServer
