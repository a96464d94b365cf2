/*
 * Asks for a new password twice on standard input and returns it only if both entries agree.
 * ReadNew holds one NoEcho across both reads, and ReadLine prompts only when that object found a
 * terminal, so piped input works without prompts.
 */
#include "core/PasswordPrompt.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace QuenbyServer {

namespace {

// Turns the terminal's echo off while it lives.
class NoEcho {
public:
    NoEcho() : m_terminal(isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &m_saved) == 0) {
        if (m_terminal) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // TCSAFLUSH also discards input typed before the echo went off.
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    ~NoEcho() {
        if (m_terminal) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
        }
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

    bool Terminal() const { return m_terminal; }

private:
    // Must stay declared before m_terminal, whose initialiser fills it through tcgetattr.
    termios m_saved{};
    bool m_terminal;
};

std::string ReadLine(const NoEcho& echo, const char* prompt) {
    if (echo.Terminal()) {
        std::fputs(prompt, stderr);
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    if (echo.Terminal()) {
        // The user's Enter is not echoed, so the line break is written here.
        std::fputs("\n", stderr);
    }
    if (!read) {
        throw std::runtime_error("the input ended before the password was given twice");
    }
    // Input piped with CRLF line ends leaves a carriage return that is not part of the password.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

}  // namespace

std::string PasswordPrompt::ReadNew() {
    // Its destructor restores the echo on return and also when a throw below is caught further up.
    const NoEcho echo;
    const std::string password = ReadLine(echo, "New operator password: ");
    if (password.empty()) {
        throw std::runtime_error("the operator password must not be empty");
    }
    if (ReadLine(echo, "The same password again: ") != password) {
        throw std::runtime_error("the two passwords differ; nothing was changed");
    }
    return password;
}

}  // namespace QuenbyServer
