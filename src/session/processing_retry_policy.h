#pragma once

class Error;

// Whether a live meeting whose processing request failed is kept under "live_meeting_id" to be
// processed at a later start: only when the failure can pass by itself. Failures on the way
// (network, time-out), an expired sign-in (401) and the backend's passing refusals (408, 429,
// 5xx) can; any other answer (400, 403, 404, 409, 410, 422, an undecodable reply) would be the
// same next time.
namespace ProcessingRetryPolicy {
bool keepsMeetingAfter(const Error &failure);
} // namespace ProcessingRetryPolicy
