// How often a program sends the server a new picture, as the server itself sees it.
#pragma once

#include <X11/Xlib.h>

#include <string>

double framesPerSecond(const std::string& displayName, Window window, int milliseconds);
// Over that time, the images (PutImage and MIT-SHM's ShmPutImage requests) that the client
// owning the window sends, per second of the server's own clock, from the server's RECORD
// extension. Below 0 when the server has no RECORD or fewer than two images came.
