#pragma once
#include <functional>
#include <string>

namespace rt {

// The system browser. The host gives the opener (Host::install): the
// desktop's starts xdg-open (runtime/backend/process/DesktopBrowser), the
// page's a new tab; the scenario runner replaces it with one that only
// logs. Without one nothing opens. Only http and https addresses are
// opened. Failures are swallowed: the game never learns of them.
void openBrowser(const std::string& url);
void setBrowserOpener(std::function<void(const std::string&)> opener);
// Local pages the program ships: file:// addresses that begin with `prefix`
// (a folder's address, ending in "/") are opened too; no other local file is.
void allowShippedPages(const std::string& prefix);

}  // namespace rt
