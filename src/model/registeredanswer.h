#pragma once

/*
 * An answer the records ask of a part above them, which they cannot include:
 * the part's unit registers a function giving the answer as the library
 * loads (a file-scope initialiser), so every caller, tests included, finds it
 * without a start-up step, and the answer is read afresh at each call (the
 * session in hand, a singleton made on first use). Interface derives from
 * RegisteredAnswer<Interface>. current() is null before the registration and
 * whenever the function gives none.
 */
template<typename Interface>
class RegisteredAnswer
{
public:
    static Interface *current() { return s_current ? s_current() : nullptr; }
    // Called once per interface, by the answering part's unit.
    static void registerCurrent(Interface *(*current)()) { s_current = current; }

private:
    // Constant-initialised, so no registration at load time can come before it.
    static inline Interface *(*s_current)() = nullptr;
};
