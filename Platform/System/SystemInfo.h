#pragma once
// What this machine reports about its hardware.

// The number of processors online; 0 when the system cannot tell.
int GetProcessorCount();
