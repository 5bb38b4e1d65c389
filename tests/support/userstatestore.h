#pragma once

#include <QString>

/*
 * The class-state store on its worker thread with the saver over it, in a
 * fresh data folder of the test, so user-bound values are saved and read as
 * in the program. One per test program, from initTestCase to
 * cleanupTestCase.
 */
namespace UserStateStore {

bool start();
void stop();
// Signs the user in (or out) on the hub and waits until the saver has
// loaded (or dropped) the user's values.
bool signIn(const QString &userId);
bool signOut();

} // namespace UserStateStore
