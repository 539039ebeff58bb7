// The program's one delayed worker thread: DoWithThread runs a job on a new
// thread, after an optional delay, or hands the delay and the job back to the
// main thread when Synchronize is set.
#pragma once

#include <functional>

// Starts Proc on a new thread and returns at once. Each call keeps its own
// job, so two quick calls run each job exactly once. With Synchronize the
// worker waits while the main thread sleeps DelayMs and runs Proc (a blocking
// queued call); otherwise both happen on the worker. An exception that leaves
// Proc is caught and logged. At application exit the running jobs are awaited
// for at most 10 seconds.
void DoWithThread(std::function<void()> Proc, bool Synchronize, int DelayMs);

// Waits until no job started by DoWithThread is running or timeoutMs has
// passed, serving the main thread's synchronised calls meanwhile. True when
// no job is left. Called from the main thread.
bool WaitForWorkerJobs(int timeoutMs);
