/*
 * Answers with the values a test set on its public fields, and counts each request and display
 * check.
 */
#pragma once

#include "platform/permissions/capture_permissions.h"

#include <optional>

// Permissions a test sets, counting the requests made.
class FakeCapturePermissions final : public CapturePermissions
{
public:
    MicrophoneAuthorization microphoneStatus = MicrophoneAuthorization::authorized;
    bool microphoneAnswer = true;
    bool preflight = true;
    // The display counts returned by successive calls; the last one repeats.
    QList<int> displayCounts{1};
    std::optional<ShareableContentError> displayError;

    int microphoneRequests = 0;
    int screenRequests = 0;
    int displayChecks = 0;

    QCoro::Task<MicrophoneAuthorization> microphoneAuthorizationStatus() override { co_return microphoneStatus; }
    QCoro::Task<bool> requestMicrophoneAccess() override
    {
        ++microphoneRequests;
        co_return microphoneAnswer;
    }
    bool preflightScreenCaptureAccess() override { return preflight; }
    bool requestScreenCaptureAccess() override
    {
        ++screenRequests;
        // Screen access is never granted by asking, whatever preflight says.
        return false;
    }
    QCoro::Task<int> shareableDisplayCount() override
    {
        // Clamped to the last entry: with {2, 0} calls answer 2, then 0 from then on. An empty
        // list gives index -1, which value() answers with 0.
        const int index = std::min<int>(displayChecks, int(displayCounts.size()) - 1);
        // Counted before the error is thrown, so a failing check counts too.
        ++displayChecks;
        if (displayError)
            throw *displayError;
        co_return displayCounts.value(index);
    }
};
