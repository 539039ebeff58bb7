/*
 * Keeps one process-wide flag that RequestEnd sets and nothing here clears; repeating the request
 * changes nothing.
 */
#include "common/messages/end_request.h"

#include <atomic>

namespace {

std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "RequestEnd must be safe in a signal handler");

}  // namespace

bool EndRequested() { return g_requested.load(); }

void RequestEnd() { g_requested.store(true); }
