/*
 * Declares the sign-in failure type: a single case value behind the shared Error description
 * interface.
 */
#pragma once

#include "core/error.h"

// A failure of the browser sign-in.
class OAuthError final : public Error
{
public:
    enum class Case {
        invalidAuthorizationURL,
        invalidCallback,
        stateMismatch,
        missingPKCEParameters,
        userCancelled,
    };

    explicit OAuthError(Case errorCase) : m_case(errorCase) {}

    Case errorCase() const { return m_case; }
    QString description() const override;

private:
    Case m_case;
};
