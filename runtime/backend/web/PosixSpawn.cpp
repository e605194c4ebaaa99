// A browser page starts no processes. The page's own opener (window.open)
// replaces the desktop one at start-up, so this is only there to link.
#include <errno.h>
#include <spawn.h>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}
