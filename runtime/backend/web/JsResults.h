#pragma once
// The answers a JavaScript wire finished, read into the transport's results.
// The wire queues each answer on globalThis[queue].ready as
// {id, ok, status, url, body (a Uint8Array), error (a text, when not ok)};
// the page's fetch and the runner's child nodes both do.
#include <cstdint>
#include <set>
#include <vector>

#include "runtime/net/Http.h"

namespace rt {

// Sets globalThis.urnoReadBody(r, max, tooLarge), the one reader of a
// fetch answer's body for every wire: a promise of the whole body as a
// Uint8Array; past max bytes (announced or read) it calls tooLarge(), which
// throws. It uses nothing around it, so a wire may hand it to another node
// as text.
void installJsBodyReader();

// Takes every queued answer, in queue order. One whose id is no longer in
// live (cancelled meanwhile) is dropped; the others leave live.
void takeJsResults(const char* queue, std::set<uint64_t>& live, std::vector<HttpTransport::Result>& finished);

}  // namespace rt
