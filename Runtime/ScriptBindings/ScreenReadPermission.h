#pragma once
// Whether scripts may read the screen back into a texture (ReadPixels): set at start, cleared by the
// web-request bindings once a texture came from a download without cross-domain authorisation.
// Main thread only.

bool IsScreenReadAllowed();
void SetScreenReadAllowed(bool allowed);
