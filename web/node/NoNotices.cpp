// The runner under node has no desktop to notify: its notices go nowhere,
// as they do on a desktop without a notification service.
#include "runtime/backend/dbus/DbusNotices.h"

namespace rt {

DbusNotices::DbusNotices(std::string program) : program_(std::move(program)) {}
bool DbusNotices::show(const std::string&, const std::string&, const std::string&) {
    return false;
}
bool DbusNotices::showAt(const std::string&, double, const std::string&, const std::string&) {
    return false;
}
void DbusNotices::cancel(const std::string&) {}

}  // namespace rt
