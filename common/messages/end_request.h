// The end of the program asked for from outside (a logout or a shutdown:
// SIGTERM, SIGHUP). Long work polls EndRequested() and stops as its cancel
// would stop it; the moment it is asked for does not wait for the main
// thread, which may be busy inside a long statement.
#pragma once

// True once the end was asked for; any thread.
bool EndRequested();

// Asks for the end: from now on EndRequested() is true. Any thread, also a
// signal handler (a lock-free atomic store, nothing else).
void RequestEnd();
