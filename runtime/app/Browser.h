#pragma once
#include <functional>
#include <string>

namespace rt {

// The system browser. The desktop opener starts xdg-open directly with the
// address as its one argument (never a shell) and returns at once, without
// waiting for it: xdg-open may run the browser in the foreground. Ended
// openers are reaped as they end. The scenario runner replaces the opener
// with one that only logs. Only http and https addresses are opened.
// Failures are swallowed: the game never learns of them.
void openBrowser(const std::string& url);
void setBrowserOpener(std::function<void(const std::string&)> opener);
// The desktop opener itself (the default), and how many of the openers it
// started have not ended yet (for tests).
void openInDesktopBrowser(const std::string& url);
int runningBrowserOpeners();
// Local pages the program ships: file:// addresses that begin with `prefix`
// (a folder's address, ending in "/") are opened too; no other local file is.
void allowShippedPages(const std::string& prefix);

} // namespace rt
