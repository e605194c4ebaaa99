#pragma once
#include <string>

namespace rt {

// The desktop's opener of addresses: starts xdg-open directly with the
// address as its one argument (never a shell) and returns at once, without
// waiting for it: xdg-open may run the browser in the foreground. Ended
// openers are reaped as they end, by a SIGCHLD handler that passes other
// children on to whoever handled them before.
void openInDesktopBrowser(const std::string& url);
// How many of the openers it started have not ended yet (for tests).
int runningBrowserOpeners();

}  // namespace rt
