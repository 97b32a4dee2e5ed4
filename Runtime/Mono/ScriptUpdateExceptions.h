#pragma once
// What the update passes do with an exception out of a script behaviour's update called by its
// method's direct entry: the handler each such member's entry holds, for a run step that calls its
// members' updates itself. A step that calls it, rather than the handler its entry holds, gives an
// exception the same end when the frame took the member off the list before it threw.

// Called inside a catch handler: the exception caught, logged against the instance's wrapper (which
// outlives the behaviour); one that is not a script exception is thrown on.
void LogCaughtScriptUpdateException(void* instance, const void* data = nullptr);
