#pragma once
// Screenshots: a request names a PNG file; the next present of the surface that captures
// screenshots reads its framebuffer into it.

#include <string>

void RequestScreenShot(const std::string& path);
bool IsScreenShotRequested();
// Reads the bound framebuffer (width x height) into the requested file and ends the request;
// a file that cannot be written is reported.
void CaptureScreenShotNow(int width, int height);
