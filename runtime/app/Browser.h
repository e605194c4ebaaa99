#pragma once
#include <functional>
#include <string>

namespace rt {

// The system browser. The desktop opener starts xdg-open directly with the
// address as its one argument (never a shell); the scenario runner replaces
// it with one that only logs. Only http and https addresses are opened.
// Failures are swallowed: the game never learns of them.
void openBrowser(const std::string& url);
void setBrowserOpener(std::function<void(const std::string&)> opener);
// Local pages the program ships: file:// addresses that begin with `prefix`
// (a folder's address, ending in "/") are opened too; no other local file is.
void allowShippedPages(const std::string& prefix);

} // namespace rt
